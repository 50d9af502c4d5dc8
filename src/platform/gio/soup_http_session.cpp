#include "platform/gio/soup_http_session.h"

#include <array>
#include <memory>
#include <string_view>

#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gio {

namespace {

constexpr gsize discardChunk = 16 * 1024;

// Lives from the start of a request to its completion, which it runs once.
struct Exchange {
  std::function<void()> completion;
  glib::GRefPtr<SoupMessage> message;
  glib::GRefPtr<GInputStream> body;
  std::array<char, discardChunk> buffer;

  ~Exchange() {
    if (completion) {
      completion();
    }
  }
};

void readOn(std::unique_ptr<Exchange> exchange);

// What HTTP can carry: a token for the name, no line break or NUL in the value. libsoup would
// refuse the rest with a warning.
bool sendableHeader(const std::string& name, const std::string& value) {
  if (name.empty()) {
    return false;
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f ||
        std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

void bodyRead(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  auto exchange = glib::takeFromCallback<Exchange>(data);
  const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  if (count > 0) {
    readOn(std::move(exchange));
  }
  // End of the body, or an error: the exchange ends here and runs its completion.
}

void readOn(std::unique_ptr<Exchange> exchange) {
  GInputStream* body = exchange->body.get();
  char* buffer = exchange->buffer.data();
  g_input_stream_read_async(body, buffer, discardChunk, G_PRIORITY_DEFAULT, nullptr, bodyRead,
                            glib::releaseToCallback(std::move(exchange)));
}

void responseStarted(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  auto exchange = glib::takeFromCallback<Exchange>(data);
  GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, nullptr);
  if (!stream) {
    return;  // failure and timeout end like success
  }
  exchange->body = glib::adoptGRef(stream);
  readOn(std::move(exchange));
}

}  // namespace

SoupHttpSession::SoupHttpSession() = default;

SoupHttpSession::~SoupHttpSession() {
  for (auto& [timeout, session] : sessions_) {
    soup_session_abort(session.get());
  }
}

SoupSession* SoupHttpSession::sessionFor(std::chrono::seconds timeout) {
  const long long seconds = timeout.count() > 0 ? timeout.count() : 0;
  auto& session = sessions_[seconds];
  if (!session) {
    session = glib::adoptGRef(soup_session_new());
    soup_session_set_timeout(session.get(), static_cast<guint>(seconds));
  }
  return session.get();
}

void SoupHttpSession::send(HttpRequest request, std::function<void()> completion) {
  auto exchange = std::make_unique<Exchange>();
  exchange->completion = std::move(completion);
  exchange->message =
      glib::adoptGRef(soup_message_new(request.method.c_str(), request.url.c_str()));
  if (!exchange->message) {
    // Not a URL libsoup can send to: the completion still runs, later, on the main context.
    g_idle_add_full(
        G_PRIORITY_DEFAULT, +[](gpointer) noexcept -> gboolean { return G_SOURCE_REMOVE; },
        glib::releaseToCallback(std::move(exchange)),
        +[](gpointer data) { glib::takeFromCallback<Exchange>(data); });
    return;
  }
  SoupMessage* message = exchange->message.get();
  // The protocol's own caching rules: this session keeps no cache of its own.
  if (request.body) {
    glib::GUniquePtr<GBytes> bytes(g_bytes_new(request.body->data(), request.body->size()));
    soup_message_set_request_body_from_bytes(message, nullptr, bytes.get());
  }
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : request.headers) {
    if (!sendableHeader(name, value)) {
      continue;
    }
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  soup_session_send_async(sessionFor(request.timeout), message, G_PRIORITY_DEFAULT, nullptr,
                          responseStarted, glib::releaseToCallback(std::move(exchange)));
}

}  // namespace quendrix::platform::gio
