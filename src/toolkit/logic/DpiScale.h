#pragma once
// Layout values are pixels at 96 dpi; a window shows them at its monitor's DPI. Converting there
// and back gives the value it started from, so a window moved between monitors, or a settings file
// written at one DPI and read at another, keeps its numbers.

// The DPI that layout values and the settings file are given in.
constexpr int DefaultPixelsPerInch = 96;

// A layout value in pixels at Dpi: the nearest pixel, halves away from zero.
int ScaleToDpi(int Value, int Dpi);
// Pixels at Dpi as a layout value: the nearest, halves away from zero.
int ScaleFromDpi(int Value, int Dpi);
// Pixels at Dpi as a layout value that covers them all (a measured text's extent).
int ScaleFromDpiCovering(int Value, int Dpi);
