// The record as a host holds it: made and freed here, where its members are
// known.
#include "presentation/hytra_record.h"

#include "hytra/hytra.h"

namespace hytra {

void HytraRecordDeleter::operator()(HytraRecord* r) const { delete r; }

HytraRecordPtr HytraNewRecord(toolkit::Toolkit& ui) {
  HytraRecordPtr r(new HytraRecord);
  r->ui = &ui;
  return r;
}

std::string HytraFirstTopic(const HytraRecord& r) {
  return r.TopicCount >= 1 ? r.TopicNames[1] : std::string();
}

}  // namespace hytra
