// The exception types that Corvane code throws on misuse; each carries its message unchanged.
#pragma once

#include <stdexcept>

namespace Corvane {

// Common base of the types below, so one handler for Exception takes them all, as does one for
// std::runtime_error.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InvalidOperationException : public Exception {
public:
    using Exception::Exception;
};

class ArgumentException : public Exception {
public:
    using Exception::Exception;
};

// Handlers for ArgumentException catch this as well, so a specific handler must come first.
class ArgumentOutOfRangeException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
};

// Not an ArgumentException, so handlers for that type let it pass.
class IndexOutOfRangeException : public Exception {
public:
    using Exception::Exception;
};

class InvalidCastException : public Exception {
public:
    using Exception::Exception;
};

class FormatException : public Exception {
public:
    using Exception::Exception;
};

class KeyNotFoundException : public Exception {
public:
    using Exception::Exception;
};

} // namespace Corvane
