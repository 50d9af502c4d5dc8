/*
 * Serves canned answers over HTTP to code under test and keeps what was asked for later checks.
 * Nothing is served until the test runs the main context, because the handler is called from
 * there; that also lets the routes and the log do without a lock. A request is first recorded,
 * then matched by its path against the routes, and gets a page, a redirect, silence or a 404.
 */
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/glib/glib_ptr.h"

namespace quendrix::desktop_test {

// A loopback HTTP server on the main context with canned answers, logging every request.
class LocalServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;
  };
  struct Answer {
    int status = 200;
    std::string body;
    std::string redirect;      // a Location for a redirect status
    bool neverAnswer = false;  // the request stays open until the server goes away
  };

  LocalServer() : server_(platform::glib::adoptGRef(soup_server_new(nullptr, nullptr))) {
    // The null path makes this the handler for whatever path is asked. It holds a plain pointer to
    // this object, which therefore has to stay where it was built.
    soup_server_add_handler(
        server_.get(), nullptr,
        +[](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
          static_cast<LocalServer*>(data)->handle(message, path);
        },
        this, nullptr);
    soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server_.get());
    // Stays 0 when listening failed and there is no address to read.
    port_ = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~LocalServer() {
    for (SoupServerMessage* message : paused_) {
      soup_server_message_set_status(message, 503, nullptr);
      soup_server_message_unpause(message);
    }
    soup_server_disconnect(server_.get());
  }

  static Answer page(std::string body) { return Answer{200, std::move(body), "", false}; }
  static Answer redirectTo(std::string location) {
    return Answer{302, "", std::move(location), false};
  }
  static Answer hang() { return Answer{200, "", "", true}; }

  // Routing a path again replaces its answer. The lookup happens when a request arrives, so routes
  // can be added after the server is up.
  void route(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }
  const std::vector<Request>& requests() const { return requests_; }
  // Compares the path alone: a request for /a?x=1 is recorded, and matched, as /a, since libsoup
  // passes the query separately.
  bool received(const std::string& path) const {
    for (const auto& request : requests_) {
      if (request.path == path) {
        return true;
      }
    }
    return false;
  }

 private:
  void handle(SoupServerMessage* message, const char* path) {
    Request request;
    request.method = soup_server_message_get_method(message);
    request.path = path;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      // Header names are stored in lower case, so Content-Type is found as "content-type" however
      // the client wrote it. When a name is repeated, the last value stays.
      platform::glib::GUniquePtr<gchar> lower(g_ascii_strdown(name, -1));
      request.headers[lower.get()] = value;
    }
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    // The length is used rather than a terminator, so a body with zero bytes in it is kept whole.
    if (body && body->data) {
      request.body.assign(body->data, static_cast<std::size_t>(body->length));
    }
    // Recorded before the answer is chosen, so requests that hang or get a 404 are in the log too.
    requests_.push_back(std::move(request));

    const auto found = answers_.find(path);
    const Answer answer = found != answers_.end() ? found->second : Answer{404, "", "", false};
    if (answer.neverAnswer) {
      // Without the pause libsoup would send a response as soon as the handler returns.
      soup_server_message_pause(message);
      paused_.push_back(message);
      return;
    }
    if (!answer.redirect.empty()) {
      // Sets both the status and the Location header, so the page branch below must not run.
      soup_server_message_set_redirect(message, static_cast<guint>(answer.status),
                                       answer.redirect.c_str());
      return;
    }
    soup_server_message_set_status(message, static_cast<guint>(answer.status), nullptr);
    // The body is copied because answer is a local that is gone before libsoup writes the
    // response.
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, answer.body.data(),
                                     answer.body.size());
  }

  platform::glib::GRefPtr<SoupServer> server_;
  int port_ = 0;
  std::map<std::string, Answer> answers_;
  std::vector<Request> requests_;
  std::vector<SoupServerMessage*> paused_;
};

}  // namespace quendrix::desktop_test
