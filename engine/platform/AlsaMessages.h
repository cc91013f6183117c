#pragma once
// ALSA, which SDL loads for sound on Linux, prints its own lines on stderr
// when it finds no sound card ("ALSA lib confmisc.c:855:(parse_card) ...")
// before SDL reports the failure that the audio backend already logs as one
// warning. This routes ALSA's messages into the engine log at debug level
// (seen with --verbose) instead. Does nothing where ALSA is not installed,
// and on platforms without it.

namespace engine::platform {

void routeAlsaMessagesToLog();

}  // namespace engine::platform
