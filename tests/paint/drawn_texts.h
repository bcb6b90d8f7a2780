#pragma once
// What a painter draws as text on a screen, read back: a paint device of 96 dots per inch that is no PDF
// writer or printer (the painter draws on it as on a screen, its fonts in whole pixels) and records every
// line of text drawn on it, where it starts and how wide it is, in device pixels.
#include <QPaintDevice>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

class QPaintEngine;

namespace pb::painttest {

struct DrawnText {
  QString text;
  QPointF at;  // the start of its baseline
  double width = 0;
};

class TextRecorder : public QPaintDevice {
 public:
  explicit TextRecorder(QSize size);
  ~TextRecorder() override;
  QPaintEngine* paintEngine() const override;

  // The lines drawn, in the order drawn (a line drawn in pieces, one a face, as one).
  const std::vector<DrawnText>& texts() const { return texts_; }
  std::vector<QString> words() const;
  // The first line drawn that is `text`; null when none is.
  const DrawnText* find(const QString& text) const;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  class Engine;
  QSize size_;
  std::vector<DrawnText> texts_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace pb::painttest
