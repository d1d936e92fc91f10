#pragma once

#include <QByteArray>

// 16-bit mono PCM samples of a sine tone.
QByteArray sineTonePcm(int frequencyHz, int durationMs, int sampleRate);

// Plays a tone on the default audio output and returns when it has ended;
// without an output device it waits the same time silently.
void playTone(int frequencyHz, int durationMs);
