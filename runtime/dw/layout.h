#pragma once
// The layout of a DataWindow object, read once from its property texts: the bands with their heights and
// objects, and each object's kind, place, size, alignment, border, font, colours, visibility, text or
// expression, picture and pen. The engine keeps one layout per definition and reads it again only after the
// definition has changed (a modify, a new DataObject); pages, the text renderer and the page painter work
// from it. No windowing library here.
//
// Lengths are kept in the object's units as stored and in pixels at 96 per inch (the px_ fields), converted
// as pagination.h says.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dw/definition.h"
#include "runtime/dw/expression.h"

namespace pb::dw {

enum class ObjectKind { Text, Column, Compute, Report, Picture, Line, Rectangle, Ellipse, RoundRectangle, GroupBox, Button };

// A colour: a number as the run time's colours are (0x00BBGGRR as rgb() makes it, or a system colour such
// as 536870912, transparent), or a number with an expression evaluated per row ("<number>\t<expression>");
// when the expression gives no colour number, the number stands.
struct ColorLayout {
  std::uint32_t value = 0;
  std::optional<Expression> expression;
  std::uint32_t at(const EvalContext& ctx) const;
};

// Shown or hidden: always, never, or by an expression per row, with the object shown when the expression
// gives no answer and no fallback number hides it.
struct Visibility {
  bool shown = true;                     // without an expression: the answer; with one: the fallback
  std::optional<std::string> condition;  // the expression's text, when the object has one
  std::optional<Expression> expression;  // parsed; empty when the text does not parse
  bool at(const EvalContext& ctx) const;
};

struct FontLayout {
  std::string face = "Arial";
  int height = -10;  // negative: points; positive: pixels
  int weight = 400;
  bool italic = false, underline = false, strikethrough = false;
  int family = 2, pitch = 2, charset = 0;
  // The height in points (positive heights are pixels at 96 per inch).
  double points() const { return height < 0 ? -height : height * 72.0 / 96.0; }
};

struct PenLayout {
  int width = 1;
  int style = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
  ColorLayout color;
};

struct BrushLayout {
  ColorLayout color;
  int hatch = 7;  // 7 solid, 8 none; 0 to 6 the hatch patterns
};

struct ObjectLayout {
  std::size_t index = 0;  // in Definition::objects and in Layout::objects
  std::string name;
  ObjectKind kind = ObjectKind::Text;
  std::string band;  // the band's name as the definition has it, or "foreground" / "background"
  int column = -1;   // a column object's column, from 0
  double x = 0, y = 0, width = 0, height = 0;
  double px_x = 0, px_y = 0, px_width = 0, px_height = 0;
  int alignment = 0;  // 0 left, 1 right, 2 centred, 3 justified
  int border = 0;     // 0 none, 1 shadow box, 2 box, 3 resize, 4 underline, 5 lowered, 6 raised
  FontLayout font;
  ColorLayout color;  // the text's
  ColorLayout background_color;
  int background_mode = 1;  // 0 opaque, 1 transparent
  Visibility visible;
  std::string text;    // a text object's, group box's or button's text
  std::string format;  // a column's or computed field's display format
  // A computed field's expression: its text (none when it has none) and the parsed form (none when the text
  // does not parse, which shows "!").
  std::optional<std::string> expression_text;
  std::optional<Expression> expression;
  std::string filename;  // a picture's file
  std::string dataobject;  // a nested report's DataObject
  // A line's ends, in units and in pixels.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double px_x1 = 0, px_y1 = 0, px_x2 = 0, px_y2 = 0;
  PenLayout pen;
  BrushLayout brush;
};

struct BandLayout {
  std::string name;
  double height = 0, px_height = 0;
  ColorLayout color;
  std::vector<std::size_t> objects;  // the band's objects, positions in Layout::objects, in definition order
};

class Layout {
 public:
  explicit Layout(const Definition& d);

  int units = 0;
  std::vector<ObjectLayout> objects;  // in definition order
  // The definition's bands in printing order, then the page layers "foreground" and "background".
  std::vector<BandLayout> bands;

  const BandLayout* band(std::string_view name) const;
  // 0 for a band the definition lacks.
  double band_px_height(std::string_view name) const;
  const ObjectLayout* object(std::string_view name) const;

 private:
  NameIndex names_;
};

ObjectKind object_kind(std::string_view type);

struct PropertyRef;
// Whether a layout holds the property: a change of one it does not hold (the zoom, the rulers, print
// settings) leaves a report's layout as it is.
bool layout_reads(const PropertyRef& ref);
// An object's length down ("y", "height" …) in pixels, as its layout holds it: for what needs one length
// without the whole layout.
double px_down(const Definition& d, const ObjectDef& o, std::string_view key);

}  // namespace pb::dw
