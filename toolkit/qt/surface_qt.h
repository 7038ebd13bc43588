#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include "toolkit/surface/colour.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/surface/font_description.h"
#include "toolkit/surface/region.h"
#include "toolkit/surface/surface.h"

// Where the Surface meets Qt: pictures, colours, shapes and fonts.
namespace orindel::qt {

// An opaque copy of the surface's pixels. A picture drawn in device pixels says so with its device
// pixel ratio, so that a painter shows it pixel for pixel rather than scaled.
QImage ToQImage(const surface::Surface& s, const surface::DeviceScale& scale = {});
// The resolution of a widget's device: its client area in 96-dpi pixels, drawn at its device
// pixel ratio.
surface::Resolution ResolutionOf(const QWidget& widget);
// An event after which a widget's device pixel ratio may differ: another screen, or another
// ratio on the same one.
bool MayChangeDevicePixelRatio(const QEvent& event);

QColor ToQColor(surface::Colour c);
surface::Colour ToColour(const QColor& c);
QRegion ToQRegion(const surface::Region& region);

// The font the layout names, with its size in points at 96 dpi rounded to whole pixels as the
// system's fonts are, and that height scaled for a picture drawn in device pixels
// (FontPixelHeight). The layout's Japanese fonts and the button's design font reach the fonts
// this machine has through InstallFontSubstitutions, so the name stays the layout's.
QFont ToQFont(const surface::FontDescription& description, const surface::DeviceScale& scale = {});

// "ＭＳ Ｐゴシック" -> IPAPGothic, "ＭＳ ゴシック" -> IPAGothic (drawn to the same metrics) and
// "Verdana" -> DejaVu Sans. Runs once however often it is called; ToQFont calls it.
void InstallFontSubstitutions();

}  // namespace orindel::qt
