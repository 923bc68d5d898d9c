// The host's exception: a wide message and an error code. Host operations and
// the plug-in throw it; index errors of the host's containers derive from it so
// that their texts reach the plug-in's error chain.
#pragma once

#include "WStr.h"

class MAXException {
public:
  explicit MAXException(const MCHAR* message = nullptr, int code = 0)
      : mErrorStr(message ? message : L""), mErrorCode(code) {}
  MAXException(WStr message, int code) : mErrorStr(std::move(message)), mErrorCode(code) {}
  virtual ~MAXException() = default;

  const WStr& ErrorMessage() const { return mErrorStr; }
  int ErrorCode() const { return mErrorCode; }

  WStr mErrorStr;
  int mErrorCode;
};

namespace MaxSDK {

// Thrown by the containers on a bad index and by argument lists on a missing
// argument.
class OutOfRangeException : public MAXException {
public:
  using MAXException::MAXException;
};

} // namespace MaxSDK
