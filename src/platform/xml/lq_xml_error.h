// The one exception the XML library throws: a file or stream that cannot be opened, read or written,
// or a stored object that cannot be read. Its own header, so that the writer needs nothing of the
// document that uses it.
#pragma once

#include <stdexcept>

class TlqXMLError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
