#pragma once

#include <optional>
#include <string>

namespace quendrix::platform {

// A desktop notification of the application, shown under the application's name and icon.
struct Notification {
  std::string id;                     // a later notification with the same id replaces it
  std::string title;                  // plain text
  std::string body;                   // as the server reads it: see bodyMarkup
  std::optional<std::string> button;  // the label of its one button, if any
  bool operator==(const Notification&) const = default;
};

// The desktop's notifications. A click on one, or on its button, reaches the application
// delegate with the notification's id.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void send(const Notification& notification) = 0;
  // Takes it off the screen, if it is still there, also one whose sending has not been
  // answered yet.
  virtual void withdraw(const std::string& id) = 0;
  // Whether the desktop's notification server reads markup in a body (markup, links or images),
  // as it announced; nothing until it has.
  virtual std::optional<bool> bodyMarkup() const = 0;
};

}  // namespace quendrix::platform
