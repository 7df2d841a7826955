#include "cli/result_tree.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/cp437.h"

namespace merak::cli {

Node Node::number(double v) {
  Node n;
  if (!std::isfinite(v)) return n;
  n.kind_ = Kind::number;
  n.number_ = v;
  return n;
}

Node Node::single(double v) {
  Node n = number(v);
  n.single_ = true;
  return n;
}

Node Node::integer(int64_t v) {
  Node n;
  n.kind_ = Kind::integer;
  n.integer_ = v;
  return n;
}

Node Node::boolean(bool v) {
  Node n;
  n.kind_ = Kind::boolean;
  n.flag_ = v;
  return n;
}

Node Node::text(std::string_view v) {
  Node n;
  n.kind_ = Kind::text;
  n.text_ = v;
  return n;
}

Node Node::path(std::string_view v) {
  Node n = text(v);
  n.utf8_ = true;
  return n;
}

Node Node::array() {
  Node n;
  n.kind_ = Kind::array;
  return n;
}

Node Node::object() {
  Node n;
  n.kind_ = Kind::object;
  return n;
}

Node& Node::add(std::string_view key, Node value) {
  keys_.emplace_back(key);
  items_.push_back(std::move(value));
  return items_.back();
}

Node& Node::push(Node value) {
  items_.push_back(std::move(value));
  return items_.back();
}

const Node* Node::find(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return &items_[i];
  return nullptr;
}

double Node::numberValue() const {
  if (kind_ == Kind::number) return number_;
  if (kind_ == Kind::integer) return static_cast<double>(integer_);
  return std::numeric_limits<double>::quiet_NaN();
}

std::string shortestNumber(double v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

namespace {

std::string numberText(double v, bool single) {
  if (!single || !(std::fabs(v) <= std::numeric_limits<float>::max())) return shortestNumber(v);
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v));
  return ec == std::errc() ? std::string(buffer, end) : shortestNumber(v);
}

}  // namespace

namespace {

void writeJsonText(std::string& out, std::string_view s, bool utf8 = true) {
  out += '"';
  for (unsigned char c : s) {
    if (c >= 0x80 && utf8) {
      out += static_cast<char>(c);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Task texts are CP437 bytes: anything outside ASCII is the character the screen shows.
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c < 0x20 ? c : plat::cp437ToUnicode(c)));
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

void Node::writeJson(std::string& out) const {
  switch (kind_) {
    case Kind::null: out += "null"; break;
    case Kind::boolean: out += flag_ ? "true" : "false"; break;
    case Kind::number: out += numberText(number_, single_); break;
    case Kind::integer: out += std::to_string(integer_); break;
    case Kind::text: writeJsonText(out, text_, utf8_); break;
    case Kind::array:
      out += '[';
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ',';
        items_[i].writeJson(out);
      }
      out += ']';
      break;
    case Kind::object:
      out += '{';
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ',';
        writeJsonText(out, keys_[i]);
        out += ':';
        items_[i].writeJson(out);
      }
      out += '}';
      break;
  }
}

std::string Node::json() const {
  std::string out;
  writeJson(out);
  return out;
}

std::string csvText(std::string_view s) { return csvPath(plat::cp437ToUtf8(s)); }

std::string csvPath(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Node::csvField() const {
  switch (kind_) {
    case Kind::number: return numberText(number_, single_);
    case Kind::integer: return std::to_string(integer_);
    case Kind::boolean: return flag_ ? "true" : "false";
    case Kind::text: return utf8_ ? csvPath(text_) : csvText(text_);
    default: return "";
  }
}

}  // namespace merak::cli
