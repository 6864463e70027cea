/*
  The constants of the shaper's two curves, shared by the scalar curves and their vector passes
  so both compute with exactly the same numbers.
*/
#pragma once

namespace ShaperCurves
{
constexpr double softClipFold = 1.8;             // sine drive into tanh, and its compensation
constexpr double softClipLevelPerDriveDb = -0.7; // output level drops 0.7 dB per dB of drive
constexpr float overdriveLevelPerDriveDb = -0.9f;
constexpr float overdriveDriveSpan = 101.0f; // (drive + 1) / 101 maps 0..24 dB into 0..~0.25
constexpr float halfPi = 1.5707964f;
constexpr double overdriveHeadroom = 0.97;

constexpr float silentDb = -100.0f; // decibels-to-gain gives 0 at or below this level
constexpr float gainPerDb = 0.05f;  // 10^(0.05 dB): decibels of amplitude
constexpr double gainPerDbDouble = 0.05;
} // namespace ShaperCurves
