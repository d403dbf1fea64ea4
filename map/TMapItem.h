#pragma once
// A marker on the map: its centre in picture pixels (unzoomed), selection and lock. The size
// is in screen pixels: markers do not scale with the zoom. Drawing belongs to the map widget.
#include <QString>
#include <cstdint>
#include <functional>

class TMapItem {
public:
    using TOnChange = std::function<void(TMapItem* sender)>;

    TMapItem() = default;
    virtual ~TMapItem() = default;
    TMapItem(const TMapItem&) = delete;
    TMapItem& operator=(const TMapItem&) = delete;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    int32_t X() const { return m_x; }
    int32_t Y() const { return m_y; }
    bool Selected() const { return m_selected; }
    bool Locked() const { return m_locked; }

    // A locked marker keeps its place; a centre closer to the left or top edge than the
    // marker's size is refused.
    virtual void SetX(int32_t v);
    virtual void SetY(int32_t v);
    virtual void SetSelected(bool on);
    virtual void SetLocked(bool on);

    // Raised after every accepted change.
    TOnChange OnChange;

protected:
    void Changed();

private:
    int32_t m_x = 0;
    int32_t m_y = 0;
    bool m_selected = false;
    bool m_locked = false;
};

// The device marker: a 20 x 20 square in the device's colour, with an optional name box.
class TNamedMapItem : public TMapItem {
public:
    static constexpr int Size = 20;
    int GetWidth() const override { return Size; }
    int GetHeight() const override { return Size; }

    uint32_t Color() const { return m_color; } // 0x00BBGGRR
    const QString& Name() const { return m_name; }
    bool ShowName() const { return m_showName; }
    void SetColor(uint32_t v);
    void SetName(const QString& v);
    void SetShowName(bool v);

private:
    uint32_t m_color = 0x00FFFF00;
    QString m_name;
    bool m_showName = false;
};
