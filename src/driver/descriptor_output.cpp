/*
 * Gathers stream output in a 64 KiB buffer and passes it to write(2). When the buffer must be
 * emptied, overflow, xsputn and Finish go through sync, which hands the bytes to WriteOut. The
 * first failure stays in error_ and stops later writes. The descriptor is not closed here.
 */
#include "driver/descriptor_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hytra {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}  // namespace

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd), buffer_(kBufferSize) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() { Finish(); }

void DescriptorOutput::WriteOut(const char* data, std::size_t length) {
  while (length > 0 && error_ == 0) {
    const ssize_t n = ::write(fd_, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
    } else if (n == 0) {
      // A zero return sets no errno, and trying again might loop forever.
      error_ = EIO;
    } else {
      data += n;
      length -= static_cast<std::size_t>(n);
    }
  }
}

int DescriptorOutput::Finish() {
  sync();
  return error_;
}

int DescriptorOutput::sync() {
  WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The buffer is emptied after a failure too: its bytes are dropped, not retried.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0 ? 0 : -1;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch) {
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

std::streamsize DescriptorOutput::xsputn(const char* s, std::streamsize n) {
  const auto length = static_cast<std::size_t>(n);
  const auto room = static_cast<std::size_t>(epptr() - pptr());
  if (length <= room) {
    std::memcpy(pptr(), s, length);
    pbump(static_cast<int>(n));
    return n;
  }
  // Larger than the room left: what is buffered goes first, then the text
  // itself, unbuffered when it would fill the buffer anyway.
  if (sync() != 0) return 0;
  // Text of 65536 bytes or more goes straight out; anything shorter fits the emptied buffer.
  if (length >= buffer_.size()) {
    WriteOut(s, length);
    return error_ == 0 ? n : 0;
  }
  std::memcpy(pptr(), s, length);
  pbump(static_cast<int>(n));
  return n;
}

}  // namespace hytra
