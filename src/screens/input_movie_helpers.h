// Small global helpers over the input device manager and the global movie, so
// the rest of the game tests a key, counts pads or drives the movie without
// reaching for their objects. Each one does nothing (false, 0) when the
// object it needs is missing.
//
// InitInputDevices, FinalizeInputDevices (input/pad_input.h), the movie
// volume and ClearMovieLoop (movie/movie_player.h) already live with their
// owners.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"

namespace screens {

// ---- input ----
// False for key 0 (no key) and without a keyboard.
bool IsKeyboardKeyPushed(int32_t key);
bool IsKeyboardKeyHeld(int32_t key);
// 0 <= i < the number of pad devices.
bool IsPadIndexValid(int32_t i);
// The manager's per-frame update, then every pad device asked for its kind.
void PadInput_PollAll();

// ---- movie ----
// Loads a file into the global movie; once loaded, the movie reports to
// notify_window (null: to the window it reported to before, which a reopen
// keeps). False without a movie object (nothing was opened) or when the
// load fails.
bool OpenMovie(const char* path, void* notify_window);
bool SeekMovie(float seconds);
float GetMoviePositionSeconds();
// Runs the movie when one exists; the playing flag is set in either case.
bool StartMovie();
// Stops the movie and clears the playing flag; 1 when a movie was stopped,
// 0 without one.
int32_t StopMovie();
// Drains the movie's events. A completion loops back to restart_seconds when
// the loop flag is set (a failed seek restarts the movie by stop and run),
// else stops it and answers false; an abort stops it. True otherwise.
bool PumpMovieEvents(float restart_seconds);
// When a reopen was requested: reloads the same file, seeks back to where it
// was, starts it at the linear volume (0..10000) and clears the request;
// 1 then, 0 when nothing was requested.
int32_t ReopenMovie(int32_t linear_volume);
void RequestMovieReopen();
int32_t GetMovieFormat();
int32_t GetMovieHeight();
int32_t GetMovieWidth();
// Copies the newest movie frame into the texture; true when one was copied.
bool DrawMovieFrame(gfx::DxTexHandle texture);

}  // namespace screens
