// The --size value of --picture: read by the process entry of both
// programs, since the terminal reader checks it before it hands the picture
// over to the VGA program.
#pragma once

// Reads a picture size WIDTHxHEIGHT (each 1 to 16384) into width and height;
// false, leaving them alone, for anything else.
bool ParsePictureSize(const char* text, int& width, int& height);
