#pragma once
// The property store of a DataWindow object and the one grammar of describe and modify.
//
// A property is named by a path: "datawindow.<key>" for the object itself ("datawindow.print.orientation",
// "datawindow.header.height"), "<object>.<key>" for one of its objects ("col.font.face"), or "#<n>.<key>" for
// the object of column n. Keywords, object names and keys ignore case; values keep theirs.
//
// describe: names separated by blanks, TABs or newlines, each answered on a line of its own; a name that is
// not there answers "!". evaluate('<expression>', <row>) is one name.
// modify: statements "<path> = <value>" separated by blanks, TABs or newlines, with blanks, TABs or nothing
// around "="; a value is bare (up to the next blank), or 'single' or "double" quoted with "~" escapes
// (see quote.h). Every statement is checked before any is applied: a rejected text changes nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dw/definition.h"

namespace pb::dw {

enum class PropKind {
  Int,         // a number, kept as a whole number (truncated)
  Number,      // a number, kept as written in plain form ("1.5")
  YesNo,       // yes/no (also true/false, 1/0), kept as "yes"/"no"
  Text,        // any text
  Color,       // a colour number, or "<number>\t<expression>"
  Visible,     // a number, "<number>\t<expression>", or an expression
  Expression,  // an expression (syntax checked)
  DataObject,  // a nested report's DataObject: setting it reloads the nested report
  ReadOnly,    // answered, never set
};

// The range of a number property unless it names its own: what a long of the run time (32 bits) holds, so
// that positions and sizes stay within what the pages and the screen can place.
constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;

struct PropSpec {
  PropKind kind;
  std::string_view default_value;
  double min = kLongMin;  // Int, Number and the numbers of Visible
  double max = kLongMax;
};

// The property of an object of that type, or of the DataWindow itself; nullptr when it has none.
const PropSpec* object_property(std::string_view type, std::string_view key);
const PropSpec* datawindow_property(std::string_view key);

// Checks a value for a property and gives the form it is kept in; nullopt with the reason when refused.
std::optional<std::string> normalize(const PropSpec& prop, std::string_view value, std::string* why = nullptr);

// What a path names.
struct PropertyRef {
  // Column: a column that has no column object ("#n" only).
  enum class Target { DataWindow, Band, Object, Column } target = Target::DataWindow;
  std::string object;  // the object's name as defined, the band's name, or the column's name
  std::string key;     // lower case, dotted
};
// nullopt when the path names no object or band of the definition (the key is not checked here).
std::optional<PropertyRef> resolve_path(const Definition& d, std::string_view path);

// The stored or default text of a property; nullopt when there is no such property. Properties that the
// engine computes (first row on page, the object list …) are not answered here.
std::optional<std::string> read_property(const Definition& d, const PropertyRef& ref);

// One checked assignment of a modify.
struct Assignment {
  PropertyRef ref;
  PropKind kind = PropKind::Text;
  std::string value;  // in its kept form
};

struct ModifyPlan {
  std::vector<Assignment> assignments;
  std::string error;  // empty when the text is accepted
};

// Parses and checks a modify text against the definition; applies nothing.
ModifyPlan plan_modify(const Definition& d, std::string_view text);
// Checks one assignment as dot notation makes it (value as text); the error text when refused.
std::optional<Assignment> plan_assignment(const Definition& d, std::string_view path, std::string_view value,
                                          std::string* error);
// Applies a checked assignment (DataObject assignments too: only the property is set here).
void apply(Definition& d, const Assignment& a);
// Whether applying it would change the definition: false when the property already holds that value.
bool changes(const Definition& d, const Assignment& a);

// Splits a describe text into its names (an evaluate(...) call stays whole).
std::vector<std::string> split_describe(std::string_view text);
// evaluate('<expression>', <row>): the expression and the row; nullopt when the name is no such call.
struct EvaluateCall {
  std::string expression;
  long row = 0;
};
std::optional<EvaluateCall> parse_evaluate(std::string_view name);

// Answers a describe text. `computed` answers the engine's own DataWindow keys ("firstrowonpage" …) or
// nullopt; `evaluate` answers an evaluate call.
struct DescribeHooks {
  std::function<std::optional<std::string>(std::string_view key)> computed;
  std::function<std::string(const EvaluateCall&)> evaluate;
};
std::string describe_text(const Definition& d, std::string_view text, const DescribeHooks& hooks);

}  // namespace pb::dw
