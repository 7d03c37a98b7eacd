#pragma once
// WholeFileAnswers: an optional second interface of an AudioSource read by byte ranges whose server
// may ignore the Range header and answer with the whole file (HTTP 200).
//
// Such a source still answers each read() with the bytes asked for, but every read then costs a
// download of the whole file. answeredWholeFile() turns true after the first such answer and stays
// true. A byte reader that sees it (through dynamic_cast of the AudioSource) stops reading range by
// range and fetches the file once, from start to end.
//
// Threads: answeredWholeFile() may be called from any thread.

namespace ostrel {

class WholeFileAnswers {
public:
    virtual ~WholeFileAnswers() = default;
    virtual bool answeredWholeFile() const = 0;
};

} // namespace ostrel
