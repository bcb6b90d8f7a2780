#pragma once
#include "runtime/controls.h"

namespace host {

// The application's dialog font: 宋体 in the GB2312 character set, 9 points unless given.
inline pb::Font dialog_font(int textsize = -9) {
  pb::Font f;
  f.facename = "宋体";
  f.textsize = textsize;
  f.weight = 400;
  f.charset = pb::kCharsetGb2312;
  f.pitch = pb::kPitchVariable;
  return f;
}

}  // namespace host
