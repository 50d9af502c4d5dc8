/*
 * Builds the JSON line that answers one request, leaving "value" out entirely when the reply has
 * none.
 */
#include "keychain/keychain_reply.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

namespace quendrix::keychain {

std::string replyLine(const Reply& reply) {
  boost::json::object object;
  object["id"] = reply.id;
  object["ok"] = reply.ok;
  if (reply.value) {
    object["value"] = *reply.value;
  }
  std::string line = boost::json::serialize(object);
  // Serializing escapes line feeds inside the value, so this is the only one in the line.
  line.push_back('\n');
  return line;
}

}  // namespace quendrix::keychain
