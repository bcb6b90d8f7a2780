#include "runtime/dw/row_values.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace pb::dw {
namespace {

constexpr std::size_t kHeader = 8;  // the count and the texts' size
constexpr std::size_t kSlot = 8;
constexpr std::size_t kInline = 8;  // the longest text an item's slot holds itself

// Kind bytes: the kinds up to a text, then a text held in its slot, of length (byte - kShortText).
constexpr std::uint8_t kLongText = static_cast<std::uint8_t>(RowValues::Kind::Text);
constexpr std::uint8_t kShortText = 8;

std::uint32_t read32(const std::byte* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void write32(std::byte* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }

// An item on its way into a row: its kind byte, its slot's bits, a text it refers to.
struct Item {
  std::uint8_t tag = 0;
  std::uint64_t bits = 0;
  std::string_view text;  // the text of a text item
};

Item text_item(std::string_view text) {
  Item it;
  it.text = text;
  if (text.size() <= kInline) {
    it.tag = static_cast<std::uint8_t>(kShortText + text.size());
    std::memcpy(&it.bits, text.data(), text.size());
  } else {
    it.tag = kLongText;
  }
  return it;
}

// `held` keeps the text of a value that holds no text of its own (an object's name).
Item item_of(const Value& v, std::string& held) {
  Item it;
  const Value::Storage& s = v.storage();
  if (std::holds_alternative<std::monostate>(s)) {
    it.tag = static_cast<std::uint8_t>(RowValues::Kind::Null);
  } else if (const bool* b = std::get_if<bool>(&s)) {
    it.tag = static_cast<std::uint8_t>(*b ? RowValues::Kind::True : RowValues::Kind::False);
  } else if (const std::int64_t* n = std::get_if<std::int64_t>(&s)) {
    it.tag = static_cast<std::uint8_t>(RowValues::Kind::Whole);
    std::memcpy(&it.bits, n, sizeof *n);
  } else if (const double* d = std::get_if<double>(&s)) {
    it.tag = static_cast<std::uint8_t>(RowValues::Kind::Fraction);
    std::memcpy(&it.bits, d, sizeof *d);
  } else if (const std::string* t = std::get_if<std::string>(&s)) {
    return text_item(*t);
  } else {
    held = v.to_string();
    return text_item(held);
  }
  return it;
}

// A row of `n` items, item i being item(i): the texts longer than a slot follow the slots in the items' order,
// and unused bytes are zero, so that equal items make equal bytes. An item's text is copied before the next
// item is asked for.
template <class ItemAt>
std::unique_ptr<std::byte[]> pack(std::size_t n, ItemAt&& item) {
  if (n == 0) return nullptr;
  std::size_t texts = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Item it = item(i);
    if (it.tag == kLongText) texts += it.text.size();
  }
  if (n > UINT32_MAX || texts > UINT32_MAX) throw std::length_error("a row too large to hold");
  const std::size_t size = kHeader + n * (1 + kSlot) + texts;
  auto data = std::make_unique_for_overwrite<std::byte[]>(size);
  write32(data.get(), static_cast<std::uint32_t>(n));
  write32(data.get() + 4, static_cast<std::uint32_t>(texts));
  std::byte* tags = data.get() + kHeader;
  std::byte* slots = tags + n;
  std::byte* area = slots + n * kSlot;
  std::uint32_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Item it = item(i);
    if (it.tag == kLongText) {
      const auto length = static_cast<std::uint32_t>(it.text.size());
      std::memcpy(area + at, it.text.data(), length);
      it.bits = static_cast<std::uint64_t>(length) << 32 | at;
      at += length;
    }
    tags[i] = static_cast<std::byte>(it.tag);
    std::memcpy(slots + i * kSlot, &it.bits, kSlot);
  }
  return data;
}

}  // namespace

RowValues::RowValues(std::span<const Value> values) {
  // pack() takes each item's bytes before it asks for the next item: one text made for an object will do.
  std::string held;
  data_ = pack(values.size(), [&](std::size_t i) { return item_of(values[i], held); });
}

RowValues RowValues::nulls(std::size_t n) {
  return RowValues(pack(n, [](std::size_t) { return Item{}; }));
}

RowValues::RowValues(const RowValues& o) {
  if (const std::size_t n = o.bytes()) {
    data_ = std::make_unique_for_overwrite<std::byte[]>(n);
    std::memcpy(data_.get(), o.data_.get(), n);
  }
}

RowValues& RowValues::operator=(const RowValues& o) {
  if (this != &o) *this = RowValues(o);
  return *this;
}

std::size_t RowValues::size() const { return data_ ? read32(data_.get()) : 0; }

std::size_t RowValues::bytes() const {
  if (!data_) return 0;
  return kHeader + size() * (1 + kSlot) + read32(data_.get() + 4);
}

namespace {

std::uint8_t tag_at(const std::byte* data, std::size_t i) { return static_cast<std::uint8_t>(data[kHeader + i]); }

std::uint64_t slot_at(const std::byte* data, std::size_t n, std::size_t i) {
  std::uint64_t bits;
  std::memcpy(&bits, data + kHeader + n + i * kSlot, kSlot);
  return bits;
}

}  // namespace

RowValues::Kind RowValues::kind(std::size_t i) const {
  const std::uint8_t tag = tag_at(data_.get(), i);
  return tag >= kShortText ? Kind::Text : static_cast<Kind>(tag);
}

std::int64_t RowValues::whole(std::size_t i) const {
  const std::uint64_t bits = slot_at(data_.get(), size(), i);
  std::int64_t n;
  std::memcpy(&n, &bits, sizeof n);
  return n;
}

double RowValues::fraction(std::size_t i) const {
  const std::uint64_t bits = slot_at(data_.get(), size(), i);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::string_view RowValues::text(std::size_t i) const {
  const std::byte* data = data_.get();
  const std::size_t n = size();
  const std::uint8_t tag = tag_at(data, i);
  const std::byte* slot = data + kHeader + n + i * kSlot;
  if (tag >= kShortText) return {reinterpret_cast<const char*>(slot), static_cast<std::size_t>(tag - kShortText)};
  const std::uint64_t bits = slot_at(data, n, i);
  const std::byte* area = data + kHeader + n * (1 + kSlot);
  return {reinterpret_cast<const char*>(area + (bits & 0xFFFFFFFFu)), static_cast<std::size_t>(bits >> 32)};
}

Value RowValues::operator[](std::size_t i) const {
  switch (kind(i)) {
    case Kind::Null: return Value();
    case Kind::False: return Value(false);
    case Kind::True: return Value(true);
    case Kind::Whole: return Value(static_cast<long long>(whole(i)));
    case Kind::Fraction: return Value(fraction(i));
    case Kind::Text: return Value(text(i));
  }
  return Value();
}

void RowValues::set(std::size_t i, const Value& v) {
  std::string held;
  Item it = item_of(v, held);
  std::byte* data = data_.get();
  const std::size_t n = size();
  // Neither the old item nor the new one among the texts after the slots: the item changes in place.
  if (it.tag != kLongText && tag_at(data, i) != kLongText) {
    data[kHeader + i] = static_cast<std::byte>(it.tag);
    std::memcpy(data + kHeader + n + i * kSlot, &it.bits, kSlot);
    return;
  }
  const RowValues old = std::move(*this);
  data_ = pack(n, [&](std::size_t j) {
    if (j == i) return it;
    const std::uint8_t tag = tag_at(old.data_.get(), j);
    Item kept{tag, slot_at(old.data_.get(), n, j), {}};
    if (tag == kLongText) kept.text = old.text(j);
    return kept;
  });
}

bool RowValues::equal(std::size_t i, const RowValues& o, std::size_t j) const {
  const Kind k = kind(i);
  if (k != o.kind(j)) return false;
  switch (k) {
    case Kind::Whole: return whole(i) == o.whole(j);
    case Kind::Fraction: return fraction(i) == o.fraction(j);
    case Kind::Text: return text(i) == o.text(j);
    default: return true;
  }
}

bool RowValues::identical(const RowValues& o) const {
  const std::size_t n = bytes();
  return n == o.bytes() && (n == 0 || std::memcmp(data_.get(), o.data_.get(), n) == 0);
}

bool RowValues::all_null() const {
  const std::size_t n = size();
  for (std::size_t i = 0; i < n; ++i)
    if (tag_at(data_.get(), i) != static_cast<std::uint8_t>(Kind::Null)) return false;
  return true;
}

}  // namespace pb::dw
