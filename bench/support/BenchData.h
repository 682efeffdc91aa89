#pragma once
// What a benchmark program needs before its first frame, so that it runs as a user starts it, with
// no set-up: the sample data set of the build and the pictures the resource builder makes at a
// first start. (Message boxes answer on stderr, the debug viewer is absent and audio goes to the
// dummy driver: the test environment, linked into every benchmark program.)
#include "tests/support/TestWorld.h"

namespace benchdata {

// The build's sample data set (build/data), written by the data generator first when it is missing,
// as the set-up does; aborts when it cannot be written. Returns setup, for a world's constructor.
testworld::TWorldSetup WithSampleData(testworld::TWorldSetup setup = {});

// The builder's pictures (glare sheets, artefact bodies and pieces, the TGAs of the JPEG pairs) in
// the data folder of the open world: made once a process by the builder's own steps, on a memory
// device, then copied into every later world. False when the builder could not make them all.
bool AddBuilderPictures();

}  // namespace benchdata
