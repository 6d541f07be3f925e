#pragma once
// Picture classes by file extension.

#include "toolkit/Graphics.h"

#include <windows.h>

#include <memory>
#include <string>

// An empty picture object of the kind the file's extension names, in any letter case: JPEG for
// ".jpg", ".jpeg" and ".jpe" (the short name of a ".jpeg" file), bitmap for ".bmp", each also
// for the further extensions the platform's decoder of its format declares, the imaging
// component's picture for the extensions its installed decoders declare; null for any other
// extension. A picture that can be decoded smaller is set to be kept at the size `Shown`
// (0 x 0: its own size).
std::unique_ptr<TGraphic> NewGraphicForFile(const std::string& FileName, SIZE Shown = {});

// Whether the picture is one that keeps its pixels decoded for a shown size, and those cover
// `Shown` as a load for that size would keep them: then loading again would give nothing better.
bool KeptForShownSize(const TGraphic& Picture, SIZE Shown);
