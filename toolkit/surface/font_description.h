#pragma once

#include <string>

namespace orindel::surface {

// A font as a control stores it: the face name the layout gives (not the one a machine has), the
// size in points and the usual attributes.
struct FontDescription {
  std::string name = "Verdana";
  double size = 8.25;
  int weight = 400;  // 400 regular, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  int charset = 0;  // 128 is Shift-JIS

  friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

}  // namespace orindel::surface
