#pragma once
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class TDisplayImage;

// A sprite sheet: one picture holding several glyphs.
class TitSurface {
public:
    TitSurface(int key, int width, int height) : Key(key), Width(width), Height(height) {}

    // The sheet's picture, made (black) on first use.
    QImage& Bitmap();

    const int Key;
    const int Width;
    const int Height;

private:
    QImage bitmap_;
};

// Where one glyph lies on which sheet.
struct TSpriteDef {
    int Key = 0;
    QRect Rect;
    int SheetKey = 0;
};

// A slot of a display: where it lies in the display's picture and which glyph it shows.
struct TitPosition {
    int X = 0;
    int Y = 0;
    int SpriteKey = 0;
};

// A display built from sprites: every slot shows one glyph of a sheet; Update chooses the
// glyphs from the display's value and Compose copies them into the display's picture, which
// then goes to every target control. Setters do nothing for an unchanged value; every
// accepted change refreshes the display.
class TADisplay {
public:
    TADisplay();
    virtual ~TADisplay();
    TADisplay(const TADisplay&) = delete;
    TADisplay& operator=(const TADisplay&) = delete;

    // An existing sheet of that key stays and is returned.
    TitSurface* AddSheet(int width, int height, int key);
    TitSurface* AddSheetFromImage(const QImage& image, int key);
    TitSurface* Sheet(int key) const;
    // Ignored when a sprite of that key exists.
    void AddSprite(int x, int y, int width, int height, int key, int sheetKey);
    const TSpriteDef* Sprite(int key) const;
    void AddPosition(int x, int y, int spriteKey);
    TitPosition* Position(int i);
    int PositionCount() const { return int(slots_.size()); }
    void AddTarget(TDisplayImage* control, int x, int y);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    int Width() const { return bitmap_.width(); }
    int Height() const { return bitmap_.height(); }
    void SetWidth(int w);
    void SetHeight(int h);
    const QImage& Bitmap() const { return bitmap_; }

    // Update (which ends with Compose), then copy the picture to every target.
    void Refresh();

protected:
    virtual void Update() = 0;
    // Copies every slot's glyph into the picture; nothing is cleared first.
    virtual void Compose();

private:
    struct TTarget {
        QPointer<TDisplayImage> Control;
        int X;
        int Y;
    };

    QImage bitmap_;
    bool enabled_ = false;
    std::vector<TTarget> targets_;
    std::map<int, std::unique_ptr<TitSurface>> sheets_;
    std::map<int, TSpriteDef> sprites_;
    std::vector<std::unique_ptr<TitPosition>> slots_;
};
