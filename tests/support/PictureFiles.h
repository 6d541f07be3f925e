#pragma once
// Picture files for tests, made on the fly in a private temporary folder: no binary fixtures.

#include "support/TempFolder.h"

class Dib24;

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The bytes of a 24-bit Windows bitmap file whose pixel colours come from `pixel`.
std::vector<unsigned char> BitmapFile(int width, int height,
                                      const std::function<COLORREF(int x, int y)>& pixel);
// The bytes of an 8-bit palette bitmap file whose pixels take the palette entries `index` gives.
std::vector<unsigned char>
PaletteBitmapFile(int width, int height, const std::vector<COLORREF>& palette,
                  const std::function<unsigned char(int x, int y)>& index);

// The screenshots folder of the build (beside the folder of the test program).
std::string ScreenshotFolder();
// Copies a window as the screen shows it, saves it as <name>.bmp in the screenshots folder and
// returns the shot.
std::unique_ptr<Dib24> SaveScreenshot(HWND window, const std::string& name);
