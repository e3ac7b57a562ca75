/*
 * Holds the English texts that the audio components put into their exceptions. They fall into
 * three kinds: format strings for platform error codes, complete sentences thrown as they are, and
 * prefixes that name the failed step. MMErrorMessage joins a prefix and a code's format string
 * into one message.
 */
#pragma once
// The fixed messages of the wave audio components.

namespace deAudioConsts {

// From here to SUnexpected the strings are formats whose leading %s receives the prefix, already
// ending in a line break, or nothing. A text without that %s would lose the name of the failed
// step.
inline constexpr const char* SBadDeviceID = "%sBad device ID.";
inline constexpr const char* SNotEnabled = "%sDriver not enabled.";
inline constexpr const char* SAllocated = "%sDevice already allocated.";
inline constexpr const char* SInvalidHandle = "%sThe specified handle is invalid.";
inline constexpr const char* SNoDriver = "%sA suitable driver is not available to provide valid format selections.";
inline constexpr const char* SNoMem = "%sThe system is unable to allocate resources.";
inline constexpr const char* SNotSupported = "%sFunction not supported.";
inline constexpr const char* SInvalidFlag = "%sAt least one flag is invalid.";
inline constexpr const char* SInvalidParam = "%sAt least one parameter is invalid.";
inline constexpr const char* SHandleBusy = "%sDevice handle in use.";
inline constexpr const char* SBadFormat = "%sThe selected audio format is not supported on this machine.";
inline constexpr const char* SStillPlaying = "%sAudio device is still playing.";
// Serves both the wave code and the ACM code for an unprepared header.
inline constexpr const char* SUnprepared = "%sCannot perform this action on a header that has not been prepared.";
inline constexpr const char* SSync = "%sDevice is synchronous.";
inline constexpr const char* SNotPossible = "%sThe requested operation cannot be performed.";
inline constexpr const char* SBusy = "%sThe conversion stream is already in use.";
// The fallback for codes without a text of their own; it takes a second argument, the code as a
// decimal int.
inline constexpr const char* SUnexpected = "%sAn unexpected error has occurred (code #%d).";

// The sentences from here to SWhileNotActive are thrown without formatting, so they hold no
// placeholders.
inline constexpr const char* SFormatBufferTooSmall = "The wave format buffer is too small.";
inline constexpr const char* SCannotObserveSelf = "Component cannot observe itself.";
inline constexpr const char* SNotAudioSubject = "The selected component is not an audio subject.";
// Raised for a size of zero or one that splits a sample or frame, and also for fewer than two
// input buffers.
inline constexpr const char* SInvalidInputBufferSize = "Invalid input buffer size.";
inline constexpr const char* SCannotAllocGlobal = "Cannot allocate global memory.";
inline constexpr const char* SWhileActive = "Cannot perform this action while active.";
inline constexpr const char* SWhileNotActive = "Cannot perform this action while not active.";

// The remaining texts are prefixes. They are passed to Format as an argument and never as the
// format itself.
inline constexpr const char* SOpenInput = "Error opening audio device for input.";
inline constexpr const char* SPrepareInput = "Error preparing input header.";
inline constexpr const char* SAddInput = "Error adding input buffer.";
inline constexpr const char* SUnprepareInput = "Error unpreparing input header.";
inline constexpr const char* SCloseInput = "Error closing input device.";
inline constexpr const char* SOpenOutput = "Error opening audio device for output.";
inline constexpr const char* SPrepareOutput = "Error preparing output header.";
inline constexpr const char* SPlayBuffer = "Error playing buffer.";
inline constexpr const char* SUnprepareOutput = "Error unpreparing output header.";
inline constexpr const char* SCloseOutput = "Error closing output device.";
inline constexpr const char* SPauseOutput = "An error occurred whilst trying to pause an output device";
inline constexpr const char* SRestartOutput = "An error occurred whilst trying to restart an output device";

// These prefixes belong to the steps of reading a codec driver, in the order TdeCodec's
// constructor may raise them.
inline constexpr const char* SDriverDetails = "Error retrieving driver details.";
inline constexpr const char* SDriverPriority = "Error retrieving driver priority.";
inline constexpr const char* SOpenDriver = "Error opening driver.";
inline constexpr const char* SFormatSize = "Error while requesting size of Wave format.";
inline constexpr const char* SEnumFormats = "Error while enumerating formats.";
inline constexpr const char* SCloseDriver = "Error while closing driver.";

} // namespace deAudioConsts
