#pragma once

#include <libsoup/soup.h>

#include <map>

#include "platform/glib/glib_ptr.h"
#include "platform/http.h"

namespace quendrix::platform::gio {

// Requests on libsoup, answered on the main context. Each request's response body is read to
// its end and dropped, without keeping it.
class SoupHttpSession final : public HttpSession {
 public:
  SoupHttpSession();
  ~SoupHttpSession() override;
  SoupHttpSession(const SoupHttpSession&) = delete;
  SoupHttpSession& operator=(const SoupHttpSession&) = delete;

  void send(HttpRequest request, std::function<void()> completion) override;

 private:
  SoupSession* sessionFor(std::chrono::seconds timeout);

  // One session per timeout, since libsoup keeps the I/O timeout on the session.
  std::map<long long, glib::GRefPtr<SoupSession>> sessions_;
};

}  // namespace quendrix::platform::gio
