// The game kit: every operation the game calls for display, sound, input, files, time and chance.
//
// All operations return an int. Handles are ints that are never reused; 0, -1 and released
// handles are rejected without effect (a draw draws nothing, a play plays nothing). The screen is
// 640 x 480 with the origin at the top-left and y downward. Text arrives as Shift-JIS bytes.
#pragma once

// ---- constants the game passes ----
enum {
  DrawTargetBack = -2,  // SetDrawTarget: the back buffer

  BlendNone = 0,   // SetBlendMode: plain copy
  BlendAlpha = 1,  // source x a + destination x (1 - a), a = param / 255
  BlendAdd = 2,    // destination + source x a

  PlayInBackground = 1,  // StartSound: play once and return at once
  PlayLooped = 3,        // StartSound: play forever, returning to the loop start
};

// ---- start-up, window and frame ----
int ChangeWindowMode(int windowed);  // before StartUpKit: 0 desktop full screen (scaled, letterboxed), 1 a 640 x 480 window
                                     // (KIT_WINDOWED=1 in the environment makes 0 a window too)
int StartUpKit();                    // 0, or -1 when there is no display or another copy of the game already runs
                                     // (the program's folder becomes the working directory, Log.txt goes there;
                                     // should the display go away later, the program ends with exit code 3)
int ShutDownKit();                   // ends the kit; every handle is freed
int SetDrawTarget(int target);       // DrawTargetBack: draw into the back buffer; 0, else failure
int PumpWindowMessages();            // one message turn: 0 while the window lives, non-zero once closed; waits while the full-screen window is inactive
int ClearDrawTarget();               // fills the back buffer black; 0, else failure
int FlipToScreen();                  // shows the back buffer at its deadline, 1/60 s after the previous one's: at most 60 a second
                                     // (a late frame is followed by a shorter wait; more than a refresh late starts anew)
int SleepMilliseconds(int ms);       // the OS sleep the frame pacer waits with (ms <= 0 returns at once)

// ---- time and chance ----
int ReadMillisecondClock(int unused);  // ms of a free-running clock
int DrawRandomUpTo(int max);           // uniform 0..max, both ends included; same sequence for one seed everywhere

// ---- input ----
int ReadKeyboardState(char *keys);  // fills 256 bytes by DirectInput key code: 1 down, 0 up; refreshed from the event queue
int ReadPadState(int pad);          // pad 1: 0x1 down, 0x2 left, 0x4 right, 0x8 up, button i = 1 << (4 + i); 0 without a pad

// ---- files (paths relative to the working directory) ----
int OpenKitFile(const char *path, int unused);      // a file handle, or 0 when it cannot be opened: only a regular file of at most
                                                     // 16 MB opens (never waiting on a named pipe or device); a file that grows
                                                     // while open reads as ended at 16 MB, with a Log.txt line
int CloseKitFile(int file);
int IsKitFileAtEnd(int file);                        // 1 at the end, else 0
int ReadKitFileByte(int file);                       // next byte 0..255; -1 at the end and on every later call
int ReadKitFileLine(char *buf, int size, int file);  // one line ended by CR LF or LF alone, without its end, at most size - 1 bytes + 0;
                                                     // a longer line goes on at the next call, never splitting a double-byte character
                                                     // (a CR not followed by LF is text)
int WriteLogLine(const char *format, ...) __attribute__((format(printf, 1, 2)));  // one line in Log.txt, as the kit writes its own

// ---- images and drawing ----
int LoadImageFile(const char *path, int unused);  // PNG of at most 4096 a side; an image handle or -1
                                                  // (loaded pictures share 512 MB, w x h x 8 bytes each: past it, -1)
int LoadImageGrid(const char *path, int count, int columns, int rows, int width, int height, int *handles,
                  int unused);                    // cuts count cells row-major into handles; 0 or -1
int ReleaseImage(int image, int unused);
int DrawImage(int x, int y, int image, int transparent);  // top-left at (x, y); transparent uses the PNG alpha
int DrawImageRotated(int cx, int cy, double scale, double angle, int image, int transparent,
                     int mirror);                          // centre at (cx, cy); angle in radians, clockwise on screen
int DrawImageRotatedF(float cx, float cy, double scale, double angle, int image, int transparent, int mirror);
int DrawRectangle(int x1, int y1, int x2, int y2, int colour, int fill);  // right and bottom edges excluded
int MakeColorValue(int r, int g, int b);
int SetBlendMode(int mode, int param);       // param clamped to 0..255
int SetDrawTint(int r, int g, int b);        // later images multiplied by r/255, g/255, b/255
int SetImageFiltering(int mode);             // 0 nearest, 1 bilinear
int SetClipRectangle(int x1, int y1, int x2, int y2);  // later drawing limited to [x1, x2) x [y1, y2)

// ---- text (Shift-JIS bytes; the default font is 16 px) ----
int CreateFontToHandle(const char *face, int size, int thickness, int font_type, int char_set, int edge_size,
                       int italic, int reserved1, int reserved2);  // null face: a Japanese-capable default face; at most 40 fonts, then -1
int DrawTextString(int x, int y, const char *text, int colour, int edge_colour);
int DrawTextStringWithFont(int x, int y, const char *text, int colour, int font, int edge_colour, int vertical);
int DrawTextFormat(int x, int y, int colour, const char *format, ...) __attribute__((format(printf, 4, 5)));
int DrawTextFormatWithFont(int x, int y, int colour, int font, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
int MeasureTextFormatWithFont(int font, const char *format, ...) __attribute__((format(printf, 2, 3)));  // width in px as drawn
int PrintScreenConsole(const char *format, ...) __attribute__((format(printf, 1, 2)));  // lines drawn over every later frame

// ---- sound ----
int LoadSoundClip(const char *path, int buffers, int unused);  // WAV or MP3; a sound handle or -1. A WAV is decoded
                                                               // whole; an MP3's handle comes back at once while a worker
                                                               // thread decodes it, and play hears silence where it runs
                                                               // ahead of the decode (a file damaged part-way is logged
                                                               // once and plays what decoded); over half an hour at
                                                               // 44.1 kHz is refused
int StartSound(int sound, int type, int from_start);           // PlayInBackground or PlayLooped; from_start 1 rewinds
int HaltSound(int sound);
int ReleaseSound(int sound, int unused);                        // a decode still running is told to stop; never waits
int SetSoundLevel(int volume, int sound);    // 0..255
int SetSoundLoopStart(int ms, int sound);    // where looped play returns to
