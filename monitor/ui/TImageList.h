#pragma once
#include <QObject>
#include <QPixmap>
#include <QVector>

// Equally sized pictures picked by index; announces every change of its content.
class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return int(images_.size()); }
    // An empty picture for an index outside the list.
    QPixmap Image(int i) const;
    void Add(const QPixmap& image);
    void Replace(int i, const QPixmap& image);
    void Clear();

Q_SIGNALS:
    void Changed();

private:
    int width_;
    int height_;
    QVector<QPixmap> images_;
};

// The device window's 16 x 16 status lamps: 0 red lit, 1 red dark, 2 green lit, 3 green dark.
TImageList* MakeStatusLamps(QObject* parent);
