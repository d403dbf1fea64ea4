/*
 * Keeps sheets and sprites in key-ordered maps and slots in a vector, and builds the display
 * picture by copying each slot's sprite rectangle from its sheet. A subclass supplies Update;
 * Refresh runs it and then pushes the picture to every target that still exists.
 */
#include "monitor/ui/TADisplay.h"
#include "monitor/ui/TDisplayImage.h"
#include <QPainter>

QImage& TitSurface::Bitmap()
{
    if (bitmap_.isNull()) {
        bitmap_ = QImage(Width, Height, QImage::Format_RGB32);
        bitmap_.fill(Qt::black);
    }
    return bitmap_;
}

// Starts at 1 x 1, and the setters refuse 0, so Width and Height are never 0.
TADisplay::TADisplay() : bitmap_(1, 1, QImage::Format_RGB32)
{
    bitmap_.fill(Qt::black);
}

TADisplay::~TADisplay() = default;

TitSurface* TADisplay::AddSheet(int width, int height, int key)
{
    // operator[] inserts an empty pointer for a new key, which is filled at once.
    auto& sheet = sheets_[key];
    if (!sheet)
        sheet = std::make_unique<TitSurface>(key, width, height);
    return sheet.get();
}

TitSurface* TADisplay::AddSheetFromImage(const QImage& image, int key)
{
    // An existing sheet is returned as it is; the image is not drawn over it.
    if (TitSurface* existing = Sheet(key))
        return existing;
    TitSurface* sheet = AddSheet(image.width(), image.height(), key);
    QPainter p(&sheet->Bitmap());
    p.drawImage(0, 0, image);
    return sheet;
}

TitSurface* TADisplay::Sheet(int key) const
{
    const auto it = sheets_.find(key);
    return it == sheets_.end() ? nullptr : it->second.get();
}

void TADisplay::AddSprite(int x, int y, int width, int height, int key, int sheetKey)
{
    sprites_.try_emplace(key, TSpriteDef{key, QRect(x, y, width, height), sheetKey});
}

const TSpriteDef* TADisplay::Sprite(int key) const
{
    const auto it = sprites_.find(key);
    return it == sprites_.end() ? nullptr : &it->second;
}

void TADisplay::AddPosition(int x, int y, int spriteKey)
{
    // Each slot is allocated on its own, so pointers from Position stay valid when the vector
    // grows.
    slots_.push_back(std::make_unique<TitPosition>(TitPosition{x, y, spriteKey}));
}

TitPosition* TADisplay::Position(int i)
{
    return i >= 0 && i < PositionCount() ? slots_[size_t(i)].get() : nullptr;
}

void TADisplay::AddTarget(TDisplayImage* control, int x, int y)
{
    targets_.push_back({control, x, y});
}

void TADisplay::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    Refresh();
}

void TADisplay::SetWidth(int w)
{
    if (w == Width() || w <= 0)
        return;
    // The picture is replaced by a black one; none of the old content is kept until Refresh
    // redraws it.
    QImage grown(w, Height(), QImage::Format_RGB32);
    grown.fill(Qt::black);
    bitmap_ = grown;
    Refresh();
}

void TADisplay::SetHeight(int h)
{
    if (h == Height() || h <= 0)
        return;
    QImage grown(Width(), h, QImage::Format_RGB32);
    grown.fill(Qt::black);
    bitmap_ = grown;
    Refresh();
}

void TADisplay::Refresh()
{
    Update();
    for (const TTarget& t : targets_)
        if (t.Control)
            t.Control->DrawAt(t.X, t.Y, bitmap_);
}

void TADisplay::Compose()
{
    QPainter p(&bitmap_);
    // Source mode copies the glyph's pixels as they are instead of blending them with what lies
    // below.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const auto& slot : slots_) {
        const TSpriteDef* sprite = Sprite(slot->SpriteKey);
        TitSurface* sheet = sprite ? Sheet(sprite->SheetKey) : nullptr;
        // Slots whose sprite or sheet key is unknown are skipped.
        if (sheet)
            p.drawImage(QPoint(slot->X, slot->Y), sheet->Bitmap(), sprite->Rect);
    }
}
