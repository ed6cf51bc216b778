// A picture object reading an 8192 x 8192 PNG (the largest square the picture bounds allow) and
// making it one bit a pixel, beside FreeImage decoding the same file alone (the anchor): the time
// of each and the peak memory each takes above what the process held before.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "leafwright/draw_obj.h"
#include "peak_memory.h"

namespace {

constexpr int kSide = 8192;

// A picture of text-like strokes on white, written once into the temporary folder.
const std::filesystem::path& PictureFile() {
  static const std::filesystem::path file = [] {
    static int argc = 1;
    static char name[] = "bench_leafwright";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_leafwright_picture.png";
    QImage picture(kSide, kSide, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
      QPainter painter(&picture);
      painter.setPen(QPen(Qt::black, 6));
      for (int y = 64; y < kSide; y += 96) painter.drawLine(64, y, kSide - 64 - (y % 1000), y);
    }
    picture.save(QString::fromStdString(path.string()), "PNG", 10);
    return path;
  }();
  return file;
}

void PreparePicture(benchmark::State& state) {
  const std::filesystem::path& file = PictureFile();
  for (auto _ : state) {
    leafwright::CDrawImage image;
    if (!image.PreparePicture(file)) state.SkipWithError("picture not read");
    benchmark::DoNotOptimize(image.Picture().constBits());
  }
  state.counters["peak_mib"] = bench_common::PeakRiseMiB([&] {
    leafwright::CDrawImage image;
    image.PreparePicture(file);
  });
}
BENCHMARK(PreparePicture)->Unit(benchmark::kMillisecond)->Iterations(2);

void FreeImageDecode(benchmark::State& state) {
  const std::string file = PictureFile().string();
  for (auto _ : state) {
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, file.c_str(), 0);
    if (!bitmap) state.SkipWithError("picture not decoded");
    FreeImage_Unload(bitmap);
  }
  state.counters["peak_mib"] =
      bench_common::PeakRiseMiB([&] { FreeImage_Unload(FreeImage_Load(FIF_PNG, file.c_str(), 0)); });
}
BENCHMARK(FreeImageDecode)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
