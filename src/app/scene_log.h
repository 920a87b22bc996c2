// Public header of src/app (namespace app).
// Where a run went: the scene log (--scene-log FILE) and the line a
// headless run prints at exit. The log has one line per scene change and
// one per battle start and end, each led by the frame it happened in (the
// frame the pad script's lines count, from 1):
//
//   199 scene 3 title
//   1018 battle start demo_b demo_a versus
//   1955 battle end winner 1P
//
// A scene line names the scene that runs from that frame on; a battle's
// start line its two fighters (left side first) and its mode, its end line
// the winning side (1P, 2P, or none for a draw or a battle left before its
// end). The menu over a battle writes where it went:
//
//   1300 pause open mode 0
//   1330 pause opens move list
//   1352 pause back
//   1400 pause asks 12
//   1440 pause closed ID_CHARACTERSELECT
//
// (the screen or question it opened, and the item it closed with, by its
// key in the menu's text file). The online screens write their cues and
// their now-loading wait as they come:
//
//   1960 online cue 275 played
//   2400 online wait on
//   2460 online wait off
//
// a room the player comes into and leaves, and the room's menu over the
// scenes of the room's battle as it comes and goes:
//
//   4800 room entered as a guest
//   5120 room menu up over VS screen
//   5160 room menu gone over VS screen
//   6900 room left
//
// and the select a direct match's two players share as it opens:
//
//   7200 online select shared, side 1
//   7390 online select peer decided
//
// and the network menu's top menu each time it opens:
//
//   2300 network top menu open
//
// In a training battle the dummy's recorder
// and its playback marks are written as they change:
//
//   3300 dummy records slot 1
//   3380 dummy recorded slot 1, 78 frames
//   3400 dummy slot 1 unmarked
//   3470 dummy plays slot 1
//
// Game thread only, but for the open and close around the game.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Opens (emptying) the scene log; false with a message when it cannot be
// written. Without it nothing is logged, but the flow is still followed for
// the exit line.
bool OpenSceneLog(const std::string& path, std::string* error);
// Writes what is left and closes the log. False, with a message on stderr,
// when a line of it was lost (a full disk, a file that takes no writes).
bool CloseSceneLog();

// Follows the scene flow from the next dispatch on.
void FollowSceneFlow();
// The scene about to run (the run's dispatcher tells it each change): the
// log's scene line and the exit summary's last scene.
void NoteSceneChange(int32_t scene_no);
// After each dispatch: notes a battle that began or ended in it, and what
// the online screens did (their cues and wait) since the last one.
void FollowBattleAfterDispatch();

// A pad script's wait (app/frame_loop.h): from now on, whether the log
// writes a line that holds text (whether or not a log file is open).
void AwaitSceneLogLine(const std::string& text);
bool SceneLogLineSeen();

// A scene's name as the log writes it ("scene N" for a number that has no
// scene).
std::string SceneLogName(int32_t scene);
// The scene the last dispatch ran; 0 before the first.
int32_t LastSceneRun();
// What a plain start prints at exit: "game: frames 3000, last scene 3 title".
std::string FormatGameExitLine(int64_t frames);

}  // namespace app
