#include "common/json/node.h"

#include <string>
#include <vector>

namespace common::json {
namespace {

using common::exception::Error;
using common::exception::Plain;

// Builds a Node from parser events. Unlike the library's own builder it appends object members
// without looking for an earlier equal key (linear in an ordered object, so quadratic overall),
// and it stops at kMaxDepth.
class Builder {
 public:
  explicit Builder(Node& root) : root_(root) {}

  bool null() { return Put(nullptr) != nullptr; }
  bool boolean(bool v) { return Put(v) != nullptr; }
  // The parser reports literals with a minus sign here and all others as unsigned, so 0 here is
  // the literal -0.
  bool number_integer(Node::number_integer_t v) { return v == 0 ? Put(-0.0) != nullptr : Put(v) != nullptr; }
  bool number_unsigned(Node::number_unsigned_t v) { return Put(v) != nullptr; }
  bool number_float(Node::number_float_t v, const std::string&) { return Put(v) != nullptr; }
  bool string(std::string& v) { return Put(std::move(v)) != nullptr; }
  bool binary(Node::binary_t&) { return Fail("binary values are not JSON"); }
  bool start_object(std::size_t) { return Open(Node::value_t::object); }
  bool start_array(std::size_t) { return Open(Node::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& k) {
    // The ordered object is a vector of members underneath; appending there keeps repeated keys.
    auto& members = static_cast<std::vector<std::pair<const std::string, Node>>&>(
        open_.back()->get_ref<Node::object_t&>());
    members.emplace_back(std::move(k), nullptr);
    member_ = &members.back().second;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    return Fail(ex.what());
  }

  Error error;

 private:
  template <class V>
  Node* Put(V&& v) {
    Node* slot;
    if (open_.empty()) {
      slot = &root_;
    } else if (open_.back()->is_array()) {
      slot = &open_.back()->emplace_back();
    } else {
      slot = member_;
    }
    *slot = Node(std::forward<V>(v));
    return slot;
  }
  bool Open(Node::value_t type) {
    if (open_.size() >= kMaxDepth) return Fail("exceeded the nesting limit of " + std::to_string(kMaxDepth));
    open_.push_back(Put(type));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }
  bool Fail(std::string message) {
    error = Plain(std::move(message));
    return false;
  }

  Node& root_;
  std::vector<Node*> open_;
  Node* member_ = nullptr;
};

std::pair<Node, Error> Parse(std::string_view text, bool strict) {
  Node root;
  Builder builder(root);
  const bool ok = Node::sax_parse(text.begin(), text.end(), &builder, Node::input_format_t::json, strict);
  if (!ok) {
    if (!builder.error) builder.error = Plain("malformed JSON");
    return {Node(), builder.error};
  }
  return {std::move(root), nullptr};
}

}  // namespace

std::pair<Node, Error> ParseFirstValue(std::string_view text) { return Parse(text, false); }

std::pair<Node, Error> ParseOnlyValue(std::string_view text) { return Parse(text, true); }

}  // namespace common::json
