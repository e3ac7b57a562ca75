#pragma once
// The skin's message numbers (BSM_*) and the fixed answers that go with
// them, in one table so that no two floors pick the same number and every
// floor can name them: controls and windows include this header, never each
// other, for a message.
//
// Numbers marked fixed are sent by other programs too and never change.

#include "platform/win/Types.h"

#include <cstdint>

// ---- the skin data's broadcast (0x400 + 201..) ----
constexpr win::UINT BSM_BEFORECHANGESKINDATA = 1024 + 201;
constexpr win::UINT BSM_CHANGESKINDATA = 1024 + 202;
constexpr win::UINT BSM_AFTERCHANGESKINDATA = 1024 + 203;
constexpr win::UINT BSM_RESOURCESTRDATACHANGED = 1024 + 250;
// Sent by a container (a skinned control or frame) to its children when its
// own background changed.
constexpr win::UINT BSM_PARENTBACKGROUNDCHANGED = 1024 + 260;
constexpr win::UINT BSM_SKINNABLEFORMCHANGED = 1024 + 270;
constexpr win::UINT BSM_SHOWLAYEREDBORDERSCHANGED = 1024 + 403;
constexpr win::UINT BSM_AEROBLURCHANGED = 1024 + 404;
// The LParam of the skin data's own broadcast messages.
constexpr win::LPARAM SkinDataMessageParam = 1000;

// ---- menus ----
// Sent to the opener control and to the host form when a skinned menu ends,
// and to the former opener after the chosen command ran.
constexpr win::UINT BSM_SKINMENUCLOSED = 1024 + 204;
constexpr win::UINT BSM_SKINMENUCOMMANDDONE = 1024 + 205;

// ---- painting into a given DC (fixed) ----
// A control paints its skinned frame into the DC in WParam (forms and
// skinned controls answer alike).
constexpr win::UINT BSM_SKINPAINTQUERY = 0xB1C9;
constexpr win::UINT BSM_PAINTFRAMETODC = 0xBC4B;
constexpr win::LRESULT SkinPaintAnswer = 0x3233;
constexpr win::LPARAM PaintToDCSignature = 0x41A2;
// The list view's header painted into a DC, BSM_PAINTHEADERTODC = 0xB1C8,
// is declared with the list view (bsSkinListView.h).

// ---- the form's frame protocol (fixed) ----
constexpr win::UINT BSM_MDICHILDREFIT = 0x400 + 206;
constexpr win::UINT BSM_MDICHILDMAXIMIZED = 0x400 + 207;
constexpr win::UINT BSM_MDICHILDRESTORED = 0x400 + 208;
constexpr win::UINT BSM_RESTOREFROMTRAY = 0x400 + 402;
constexpr win::UINT BSM_FRAMEKINDQUERY = 0xB1B2;
constexpr win::UINT BSM_SUSPENDLAYEREDBORDER = 0xB1B3;
constexpr win::UINT BSM_RESUMELAYEREDBORDER = 0xB1B4;
// The answers to BSM_FRAMEKINDQUERY.
constexpr win::LRESULT NativeFrameAnswer = 0x3234;
constexpr win::LRESULT SkinFrameAnswer = 0x3235;
// The main form's Tag while it is hidden in the tray (set by the tray icon,
// read by the form on BSM_RESTOREFROMTRAY).
constexpr intptr_t RestoreFromTrayTag = -10000;

// ---- the tray icon ----
// Input of the tray icon at its hidden window.
constexpr win::UINT BSM_TRAYICONCALLBACK = 0x800;

// ---- the push button's glow ----
// Posted by the button to itself so that the glow follows the mouse event
// (0x400 + 290, 291).
constexpr win::UINT BSM_SHOWGLOWLAYER = 0x400 + 290;
constexpr win::UINT BSM_HIDEGLOWLAYER = 0x400 + 291;
