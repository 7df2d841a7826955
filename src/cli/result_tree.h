// The results of the subcommands as a small tree of values, written as JSON or flattened into
// CSV rows, so every analysis is computed once whatever the output format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merak::cli {

class Node {
 public:
  enum class Kind { null, boolean, number, integer, text, array, object };

  Node() = default;
  static Node number(double v);  // a non-finite value becomes null
  // A value computed from single-precision data (spectrum lines): written with the digits a
  // float holds, not with digits the data never had.
  static Node single(double v);
  static Node integer(int64_t v);
  static Node boolean(bool v);
  // A text of the task (CP437 bytes, written as the characters the screen shows).
  static Node text(std::string_view v);
  // A file name: Linux bytes, taken to be UTF-8, written as they are.
  static Node path(std::string_view v);
  static Node array();
  static Node object();

  // Object members keep their order; add returns the new member.
  Node& add(std::string_view key, Node value);
  // Array items.
  Node& push(Node value);

  Kind kind() const { return kind_; }
  // The member, or nullptr.
  const Node* find(std::string_view key) const;
  const std::vector<Node>& items() const { return items_; }
  const std::vector<std::string>& keys() const { return keys_; }
  double numberValue() const;  // number or integer; NaN otherwise
  const std::string& textValue() const { return text_; }
  bool flag() const { return flag_; }

  // JSON on one line.
  std::string json() const;
  // A CSV field: numbers in full precision, texts quoted when they need it, null empty.
  std::string csvField() const;

 private:
  void writeJson(std::string& out) const;
  Kind kind_ = Kind::null;
  double number_ = 0;
  bool single_ = false;
  bool utf8_ = false;
  int64_t integer_ = 0;
  bool flag_ = false;
  std::string text_;
  std::vector<std::string> keys_;
  std::vector<Node> items_;
};

// The shortest text that reads back as the same double.
std::string shortestNumber(double v);
// A task text (CP437) as a CSV field in UTF-8, quoted when it holds a comma, a quote or a line end.
std::string csvText(std::string_view s);
// The same for a file name, whose bytes stay as they are.
std::string csvPath(std::string_view s);

}  // namespace merak::cli
