// The chunk dump behind `bamboo-climb --dump-chunk PATH`: prints what the game reads from one chunk
// file, so a level designer can check a map without playing it.
#pragma once

#include <string>

// `path` is a file on disk, or else an asset path ("map/b3.tmx") looked up in the asset folders.
// Prints {"width":W,"height":H,"records":[{"PX","PY","type","typeClass","imgName"}…]} (records in
// reading order) on stdout and returns 0; or reports the problem in one line and returns 1. Tiles
// left out of the records are reported in one line too (the exit code stays 0).
int dumpChunkFile(const std::string& assetOrFilePath);
