// The keychain channel as the engine can drive it: a stream of bytes, cut at chosen points, goes
// to the real bridge's receive; its replies are read back from the engine's end of the bridge's
// reply pipe, and its store is the in-memory one, which records every call. Each chunk is
// checked against the channel's contract, written out plainly here: the same framing and cap,
// no reply and no store call for a malformed line, one compact JSON line with the request's id
// for every well-formed one, and (unless store failures were chosen) the values a plain map of
// accounts would give.

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "keychain/keychain_bridge.h"
#include "keychain/line_framer.h"
#include "runtime/pipe.h"
#include "tests/support/memory_keychain_store.h"
#include "tests/unit/keychain/keychain_bridge_test_access.h"

namespace {

using quendrix::fuzz::isUtf8;
using quendrix::fuzz::require;
using quendrix::keychain::KeychainBridge;
using quendrix::keychain::KeychainBridgeTestAccess;
using Store = quendrix::testing::MemoryKeychainStore;

constexpr std::string_view service = "quendrix.app";
// A reply is a JSON object and ends in "}\n", so this line can only be the reader's own.
constexpr std::string_view marker = "#\n";

// What arrives on the engine's end of the reply pipe, read on the pipe's own reader thread.
class ReplyReader {
 public:
  explicit ReplyReader(quendrix::runtime::Pipe& pipe)
      : pipe_(pipe), state_(std::make_shared<State>()) {
    pipe_.readEnd().setReadabilityHandler([state = state_](std::span<const std::byte> chunk) {
      {
        std::lock_guard lock(state->mutex);
        state->bytes.append(quendrix::fuzz::text(chunk));
        if (chunk.empty()) {
          state->closed = true;
        }
      }
      state->arrived.notify_all();
    });
  }
  ~ReplyReader() { pipe_.readEnd().setReadabilityHandler(nullptr); }
  ReplyReader(const ReplyReader&) = delete;
  ReplyReader& operator=(const ReplyReader&) = delete;

  // Every byte the bridge has written so far: a marker written behind them through the same
  // write end arrives after them.
  std::string take() {
    require(pipe_.writeEnd().write(marker), "the reply pipe takes a write");
    std::unique_lock lock(state_->mutex);
    state_->arrived.wait(lock, [&] { return endsWithMarker(state_->bytes) || state_->closed; });
    require(!state_->closed, "the reply pipe stays open");
    std::string replies;
    replies.swap(state_->bytes);
    replies.resize(replies.size() - marker.size());
    return replies;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::string bytes;
    bool closed = false;
  };

  static bool endsWithMarker(std::string_view bytes) {
    return bytes.ends_with(marker) &&
           (bytes.size() == marker.size() || bytes[bytes.size() - marker.size() - 1] == '\n');
  }

  quendrix::runtime::Pipe& pipe_;
  std::shared_ptr<State> state_;
};

// A request as the contract describes it.
struct Request {
  std::int64_t id = 0;
  std::string op;
  std::string account;
  std::optional<std::string> value;
};

std::optional<std::int64_t> integralId(const boost::json::value& id) {
  if (const auto* integer = id.if_int64()) {
    return *integer;
  }
  if (const auto* number = id.if_double()) {
    // Whole numbers from -2^63 up to, not including, 2^63.
    if (std::isfinite(*number) && std::floor(*number) == *number && *number >= -0x1p63 &&
        *number < 0x1p63) {
      return static_cast<std::int64_t>(*number);
    }
  }
  return std::nullopt;
}

std::optional<Request> wellFormed(std::string_view line) {
  if (!isUtf8(line) || line.substr(0, 5) != "QXKC ") {
    return std::nullopt;
  }
  boost::system::error_code error;
  const boost::json::value parsed = boost::json::parse(line.substr(5), error);
  if (error || !parsed.is_object()) {
    return std::nullopt;
  }
  const auto& object = parsed.get_object();
  Request request;
  const auto* id = object.if_contains("id");
  if (id == nullptr) {
    return std::nullopt;
  }
  const auto integral = integralId(*id);
  if (!integral) {
    return std::nullopt;
  }
  request.id = *integral;
  const auto* op = object.if_contains("op");
  if (op == nullptr || !op->is_string()) {
    return std::nullopt;
  }
  request.op = std::string(op->get_string());
  const auto* account = object.if_contains("account");
  if (account == nullptr || !account->is_string()) {
    return std::nullopt;
  }
  request.account = std::string(account->get_string());
  if (const auto* value = object.if_contains("value"); value != nullptr && value->is_string()) {
    request.value = std::string(value->get_string());
  }
  return request;
}

// Cuts the stream into lines as the channel promises: a chunk that brings the waiting bytes
// past the cap drops them all, complete lines included.
class Framer {
 public:
  std::vector<std::string> feed(std::string_view chunk) {
    pending_.append(chunk);
    std::vector<std::string> lines;
    if (pending_.size() > quendrix::keychain::bufferLimit) {
      pending_.clear();
      return lines;
    }
    std::size_t from = 0;
    for (std::size_t at = pending_.find('\n'); at != std::string::npos;
         at = pending_.find('\n', from)) {
      lines.push_back(pending_.substr(from, at - from));
      from = at + 1;
    }
    pending_.erase(0, from);
    return lines;
  }
  std::size_t pending() const { return pending_.size(); }

 private:
  std::string pending_;
};

// The accounts as plain maps: what the replies must show while no store call fails.
struct Accounts {
  std::map<std::string, std::string> dataProtection;
  std::map<std::string, std::string> login;

  // ok and value of the reply.
  std::pair<bool, std::optional<std::string>> perform(const Request& request) {
    if (request.op == "set") {
      if (!request.value) {
        return {false, std::nullopt};
      }
      dataProtection[request.account] = *request.value;
      return {true, std::nullopt};
    }
    if (request.op == "get") {
      if (auto found = dataProtection.find(request.account); found != dataProtection.end()) {
        return {true, found->second};
      }
      auto found = login.find(request.account);
      // Data that is not text is as good as missing.
      if (found == login.end() || !isUtf8(found->second)) {
        return {false, std::nullopt};
      }
      std::string value = found->second;
      dataProtection[request.account] = value;
      login.erase(found);
      return {true, value};
    }
    if (request.op == "delete") {
      dataProtection.erase(request.account);
      login.erase(request.account);
      return {true, std::nullopt};
    }
    return {false, std::nullopt};
  }
};

// Whether the request can reach the store at all.
bool touchesStore(const Request& request) {
  return (request.op == "set" && request.value) || request.op == "get" || request.op == "delete";
}

// No white space outside strings.
bool isCompact(std::string_view json) {
  bool inString = false;
  bool escaped = false;
  for (const char c : json) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        return false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      return false;
    }
  }
  return !inString;
}

void checkReply(std::string_view line, const Request& request,
                const std::optional<std::pair<bool, std::optional<std::string>>>& expected) {
  require(!line.empty(), "a reply is not an empty line");
  require(isUtf8(line), "a reply is UTF-8");
  require(isCompact(line), "a reply is compact JSON");
  boost::system::error_code error;
  const boost::json::value parsed = boost::json::parse(line, error);
  require(!error && parsed.is_object(), "a reply is a JSON object");
  const auto& object = parsed.get_object();
  for (const auto& member : object) {
    require(member.key() == "id" || member.key() == "ok" || member.key() == "value",
            "a reply has only id, ok and value");
  }
  const auto* id = object.if_contains("id");
  require(id != nullptr && id->is_int64() && id->get_int64() == request.id,
          "a reply carries the request's id as an integer");
  const auto* ok = object.if_contains("ok");
  require(ok != nullptr && ok->is_bool(), "a reply carries ok as true or false");
  const auto* value = object.if_contains("value");
  require(value == nullptr || value->is_string(), "a reply's value is a string");
  require(value == nullptr || (request.op == "get" && ok->get_bool()),
          "only a get that found the account carries a value");
  if (!touchesStore(request)) {
    require(!ok->get_bool(), "an unknown op, or set without a string value, is not ok");
  }
  if (request.op == "get" && ok->get_bool()) {
    require(value != nullptr, "a get that found the account carries its value");
  }
  if (expected) {
    require(ok->get_bool() == expected->first, "ok is what the accounts say");
    if (expected->second) {
      require(value->get_string() == *expected->second, "the value is the one stored");
    }
  }
}

// The store calls of one chunk come from its well-formed requests, in their order, with the
// service and one of the two item sets.
void checkCalls(const std::vector<Store::Record>& calls, std::size_t from,
                const std::vector<Request>& requests) {
  std::size_t reaching = 0;
  for (const auto& request : requests) {
    reaching += touchesStore(request) ? 1 : 0;
  }
  const std::size_t made = calls.size() - from;
  if (reaching == 0) {
    require(made == 0, "a chunk without a usable request never reaches the store");
    return;
  }
  require(made >= reaching, "every usable request reaches the store");
  std::size_t current = 0;
  for (std::size_t i = from; i < calls.size(); ++i) {
    const auto& record = calls[i];
    require(record.call != Store::Call::listLoginItems, "a request never lists the login set");
    require(record.query.service == service, "every store call names the service");
    require(record.query.useDataProtectionKeychain != std::optional<bool>(false),
            "the login set is named by leaving the flag out");
    while (current < requests.size() && !(touchesStore(requests[current]) &&
                                          requests[current].account == record.query.account)) {
      ++current;
    }
    require(current < requests.size(),
            "store calls name the accounts of well-formed requests, in their order");
  }
}

struct Failure {
  Store::Call call;
  quendrix::keychain::Status status;
  std::optional<Store::Set> set;
};

// Flags: bit 0 makes one kind of store call fail, bits 1 to 3 choose which, bits 4 and 5 with
// what status, bits 6 and 7 on which item set.
std::optional<Failure> chosenFailure(std::uint8_t flags) {
  if ((flags & 1) == 0) {
    return std::nullopt;
  }
  constexpr Store::Call calls[] = {Store::Call::copyData, Store::Call::updateData, Store::Call::add,
                                   Store::Call::remove, Store::Call::listLoginItems};
  constexpr quendrix::keychain::Status statuses[] = {
      quendrix::keychain::statusItemNotFound, quendrix::keychain::statusFailure,
      Store::statusDuplicateItem, quendrix::keychain::statusNotAvailable};
  Failure failure{calls[((flags >> 1) & 7) % 5], statuses[(flags >> 4) & 3], std::nullopt};
  if (((flags >> 6) & 3) == 1) {
    failure.set = Store::Set::dataProtection;
  }
  if (((flags >> 6) & 3) == 2) {
    failure.set = Store::Set::login;
  }
  return failure;
}

// One bridge for the whole run, as starting a queue and two reader threads for every input
// would cost more than the input itself. Each input starts from the same state: the store
// holds the same items again and the bridge's buffer is empty.
class Harness {
 public:
  Harness()
      : store_(std::make_shared<Store>()),
        bridge_(KeychainBridge::create(store_)),
        reader_(KeychainBridgeTestAccess::toEngine(*bridge_)) {}

  // Items that were there before: old ones in the login set (one of them not text), one
  // account in both sets, one in the data-protection set.
  static Accounts initialAccounts() {
    Accounts accounts;
    accounts.login = {{"legacy", "old secret"}, {"binary", "\xff\xfe"}, {"shared", "login copy"}};
    accounts.dataProtection = {{"shared", "current"}, {"kept", "kept value"}};
    return accounts;
  }

  // Back to the initial items, with the failure chosen for this input.
  void reset(const std::optional<Failure>& failure) {
    store_->clearFailures();
    // Every item the store holds was put there at the start or added by a recorded call.
    const Accounts initial = initialAccounts();
    std::vector<std::string> accounts;
    for (const auto& record : store_->calls()) {
      accounts.push_back(record.query.account);
    }
    for (const auto& [account, value] : initial.login) {
      accounts.push_back(account);
    }
    for (const auto& [account, value] : initial.dataProtection) {
      accounts.push_back(account);
    }
    for (const auto& account : accounts) {
      store_->remove({std::string(service), account, true});
      store_->remove({std::string(service), account, std::nullopt});
    }
    require(store_->size(Store::Set::login) == 0 && store_->size(Store::Set::dataProtection) == 0,
            "the store can be emptied between inputs");
    for (const auto& [account, value] : initial.login) {
      store_->put(Store::Set::login, account, value);
    }
    for (const auto& [account, value] : initial.dataProtection) {
      store_->put(Store::Set::dataProtection, account, value);
    }
    if (failure) {
      store_->fail(failure->call, failure->status, failure->set);
    }
    store_->clearCalls();
  }

  Store& store() { return *store_; }
  KeychainBridge& bridge() { return *bridge_; }
  ReplyReader& reader() { return reader_; }

 private:
  std::shared_ptr<Store> store_;
  std::shared_ptr<KeychainBridge> bridge_;
  ReplyReader reader_;
};

// Feeds one chunk and checks everything it caused.
void feedChunk(Harness& harness, Framer& framer, Accounts& accounts, bool modelled,
               std::span<const std::byte> chunk) {
  std::vector<Request> requests;
  for (const auto& line : framer.feed(quendrix::fuzz::text(chunk))) {
    if (auto request = wellFormed(line)) {
      requests.push_back(std::move(*request));
    }
  }
  const std::size_t callsBefore = harness.store().calls().size();

  KeychainBridgeTestAccess::receive(harness.bridge(), chunk);

  const std::string replies = harness.reader().take();
  require(replies.empty() || replies.back() == '\n', "every reply ends in a line feed");
  std::vector<std::string_view> lines = quendrix::fuzz::splitAt(replies, '\n');
  lines.pop_back();  // what follows the last line feed, which is nothing
  require(lines.size() == requests.size(),
          "each well-formed request line gets one reply, and no other line gets one");
  for (std::size_t i = 0; i < requests.size(); ++i) {
    std::optional<std::pair<bool, std::optional<std::string>>> expected;
    auto outcome = accounts.perform(requests[i]);
    if (modelled) {
      expected = std::move(outcome);
    }
    checkReply(lines[i], requests[i], expected);
  }
  checkCalls(harness.store().calls(), callsBefore, requests);
  require(KeychainBridgeTestAccess::buffered(harness.bridge()) == framer.pending(),
          "the bridge keeps exactly the bytes after the last line feed");
  require(framer.pending() <= quendrix::keychain::bufferLimit, "the buffer stays within the cap");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness& harness = *new Harness;  // never destroyed: its threads outlive every input
  const auto input = quendrix::fuzz::splitIntoChunks(data, size);
  const auto failure = chosenFailure(input.flags);
  harness.reset(failure);

  Accounts accounts = Harness::initialAccounts();
  Framer framer;
  for (const auto chunk : input.chunks) {
    feedChunk(harness, framer, accounts, !failure, chunk);
  }
  // A line feed ends whatever is left, so that the next input starts with an empty buffer.
  if (framer.pending() > 0) {
    constexpr std::byte lineFeed[] = {std::byte{'\n'}};
    feedChunk(harness, framer, accounts, !failure, lineFeed);
  }
  require(KeychainBridgeTestAccess::buffered(harness.bridge()) == 0,
          "a line feed leaves nothing buffered");

  if (!failure) {
    for (const auto& [account, value] : accounts.dataProtection) {
      require(harness.store().text(Store::Set::dataProtection, account) == value,
              "the store holds what the requests stored");
    }
    require(harness.store().size(Store::Set::dataProtection) == accounts.dataProtection.size(),
            "the store holds nothing the requests did not store");
    require(harness.store().size(Store::Set::login) == accounts.login.size(),
            "the login set loses only what was moved or deleted");
  }
  return 0;
}
