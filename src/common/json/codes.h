/*
 * Error codes as text; each constant's text is its name without the leading k.
 */
#pragma once
// Codes of the coded errors raised by the JSON reader and writer.

namespace common::json {

inline constexpr char kJSONEmptyFilePath[] = "JSONEmptyFilePath";
inline constexpr char kJSONFileNotFound[] = "JSONFileNotFound";
inline constexpr char kJSONFilePermissionDenied[] = "JSONFilePermissionDenied";
inline constexpr char kJSONInvalidFilePathOrUnableToRead[] = "JSONInvalidFilePathOrUnableToRead";
inline constexpr char kJSONBlankString[] = "JSONBlankString";
inline constexpr char kJSONNotAPointerOrNil[] = "JSONNotAPointerOrNil";
inline constexpr char kJSONInvalidStream[] = "JSONInvalidStream";
inline constexpr char kJSONFailedToDeserialize[] = "JSONFailedToDeserialize";
// These two keep the Err prefix in their text as well as in their names.
inline constexpr char kErrJSONFileCreateError[] = "ErrJSONFileCreateError";
inline constexpr char kErrJSONFailedToSerialize[] = "ErrJSONFailedToSerialize";

}  // namespace common::json
