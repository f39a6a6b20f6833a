// An output stream buffer over a file descriptor that keeps the first write
// error, so that the scripting options can tell the user their output was
// lost and exit with a failure.
#pragma once

#include <streambuf>
#include <vector>

namespace hytra {

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // Writes out what is buffered; the first error number met, or 0. After an
  // error nothing more is written.
  int Finish();

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void WriteOut(const char* data, std::size_t length);
  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

}  // namespace hytra
