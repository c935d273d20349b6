// Textures with CPU pixels: Texture2D (rows from the bottom up, decoded from PNG) and Texture3D.
#pragma once

#include "engine/object.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// One 8-bit RGBA pixel.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    friend bool operator==(const Color32&, const Color32&) = default;
};

class Texture : public Object {
public:
    ~Texture() override;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // The stand-in's texture memory: four bytes a texel of every live texture, each slice of a volume counted (a
    // render texture's colour buffer only). What the profiler's "Texture Memory" reports. Any thread.
    static std::int64_t LiveBytes();

protected:
    // `slices`: the depth of a volume texture, 1 otherwise.
    Texture(std::string name, int width, int height, int slices = 1);
    void SetSize(int width, int height);

private:
    void Account();

    int m_width = 0;
    int m_height = 0;
    int m_slices = 1;
    std::int64_t m_accountedBytes = 0;
};

// Pixels are stored row by row from the bottom row up: pixel (0, 0) is the lower-left corner, index y * width + x.
class Texture2D final : public Texture {
public:
    // Transparent black pixels; a negative size counts as 0.
    Texture2D(int width, int height);
    ~Texture2D() override;

    // Larger images are refused: 4096 x 4096.
    static constexpr std::uint64_t MAX_PIXELS = 4096 * 4096;

    // Decodes PNG bytes, replacing size and pixels; the image's top row becomes the last row. False (with an
    // error logged, the texture unchanged) for bytes that do not decode, for a chunk longer than the data and for
    // an image of more than MAX_PIXELS.
    bool LoadImage(std::span<const std::uint8_t> bytes);

    const std::vector<Color32>& GetPixels32() const { return m_pixels; }
    // The whole texture; false (error logged, nothing changed) when the count is not width * height.
    bool SetPixels32(std::span<const Color32> pixels);
    // A block of blockWidth * blockHeight pixels, rows from the bottom up, whose lower-left corner goes to (x, y).
    // False (error logged, nothing changed) when the block does not lie inside the texture or is not that long.
    bool SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> block);
    // Transparent black outside the texture.
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, const Color32& color); // ignored outside the texture

    // Hands the CPU pixels to the GPU; here it only counts.
    void Apply();
    int GetApplyCount() const { return m_applyCount; }

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight(); }

    std::vector<Color32> m_pixels;
    int m_applyCount = 0;
};

// A volume texture; no pixels are kept.
class Texture3D final : public Texture {
public:
    Texture3D(int width, int height, int depth);
    ~Texture3D() override;
    int GetDepth() const { return m_depth; }

private:
    int m_depth = 0;
};

} // namespace engine
