#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>

#include "colour.h"
#include "font_description.h"
#include "region.h"
#include "surface.h"

// Where the Surface meets Qt: pictures, colours, shapes and fonts.
namespace orindel::qt {

// An opaque copy of the surface's pixels.
QImage ToQImage(const surface::Surface& s);
QColor ToQColor(surface::Colour c);
surface::Colour ToColour(const QColor& c);
QRegion ToQRegion(const surface::Region& region);

// The font the layout names, with its size in points at 96 dpi rounded to whole pixels as the
// system's fonts are. The layout's Japanese fonts and the button's design font reach the fonts
// this machine has through InstallFontSubstitutions, so the name stays the layout's.
QFont ToQFont(const surface::FontDescription& description);

// "ＭＳ Ｐゴシック" -> IPAPGothic, "ＭＳ ゴシック" -> IPAGothic (drawn to the same metrics) and
// "Verdana" -> DejaVu Sans. Runs once however often it is called; ToQFont calls it.
void InstallFontSubstitutions();

}  // namespace orindel::qt
