// Cost of painting the key picture: 87 key buttons on their panel, drawn into an image the
// size of the panel as the window's backing store would be. A frame either changes every key
// (a moving effect), one key, or nothing (a still effect). The panel is transparent (argument
// 0) or of one solid colour as the keyboard page's is (argument 1).
#include "app/toolkit/ControlOps.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/SelectPanelUI.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kKeys = 87;
constexpr int kColumns = 18;
constexpr int kKeySize = 38;
constexpr int kGap = 6;

struct Picture {
    explicit Picture(bool solidPanel) : panel(std::make_unique<ravo::CSelectPanelUI>()) {
        if (solidPanel) {
            ravo::ui::SetBkColor(panel.get(), 0xFF1B1D23);
        }
        const int columns = kColumns;
        const int rows = (kKeys + columns - 1) / columns;
        panel->resize(columns * (kKeySize + kGap) + kGap, rows * (kKeySize + kGap) + kGap);
        for (int i = 0; i < kKeys; ++i) {
            auto* key = new ravo::CDeviceKeyButtonUI(panel.get());
            key->setGeometry(kGap + (i % columns) * (kKeySize + kGap),
                             kGap + (i / columns) * (kKeySize + kGap), kKeySize, kKeySize);
            key->setText(i % 3 == 0 ? QStringLiteral("Esc") : QStringLiteral("F%1").arg(i));
            key->SetLightColour(0xFFFFFF, 255, true);
            keys[static_cast<size_t>(i)] = key;
        }
        panel->ensurePolished();
        image = QImage(panel->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void Render(const QRegion& region) {
        QPainter painter(&image);
        panel->render(&painter, QPoint(), region, QWidget::DrawChildren);
    }
    std::unique_ptr<ravo::CSelectPanelUI> panel;
    std::array<ravo::CDeviceKeyButtonUI*, kKeys> keys{};
    QImage image;
};

quint32 Colour(int frame, int key) {
    const auto v = static_cast<quint32>((frame * 7 + key * 13) & 0xFF);
    return v | (255 - v) << 8 | ((v * 3) & 0xFF) << 16;
}

// A moving effect: every key has a new colour; each key's rectangle is repainted.
void BM_EveryKeyChanges(benchmark::State& state) {
    Picture picture(state.range(0) != 0);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        QRegion dirty;
        for (int i = 0; i < kKeys; ++i) {
            picture.keys[static_cast<size_t>(i)]->SetLightColour(Colour(frame, i), 200, true);
            dirty += picture.keys[static_cast<size_t>(i)]->geometry();
        }
        picture.Render(dirty);
        benchmark::DoNotOptimize(picture.image.constBits());
    }
}
BENCHMARK(BM_EveryKeyChanges)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One key changes colour (a key press effect): only its rectangle is repainted.
void BM_OneKeyChanges(benchmark::State& state) {
    Picture picture(state.range(0) != 0);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        picture.keys[5]->SetLightColour(Colour(frame, 5), 200, true);
        picture.Render(QRegion(picture.keys[5]->geometry()));
        benchmark::DoNotOptimize(picture.image.constBits());
    }
}
BENCHMARK(BM_OneKeyChanges)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same frame again: handing the colours over costs nothing to paint.
void BM_UnchangedFrame(benchmark::State& state) {
    Picture picture(state.range(0) != 0);
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) {
            picture.keys[static_cast<size_t>(i)]->SetLightColour(Colour(1, i), 200, true);
        }
        benchmark::DoNotOptimize(picture.keys[0]->LightColour());
    }
}
BENCHMARK(BM_UnchangedFrame)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Drawn off screen: no display needed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
