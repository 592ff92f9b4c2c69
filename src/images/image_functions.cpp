// SPDX-License-Identifier: LGPL-2.1-or-later
// Image files printed as raster graphics, and QR codes written as BMP files.
#include "frame/call_frame.h"
#include "frame/options.h"
#include "images/qr_code_bitmap.h"
#include "images/raster_image.h"

using namespace quilvane;

// Every band goes through the raw command function, whose own gate refuses
// while the port is closed; this function has no gate of its own.
QUILVANE_EXPORT(ImprimeBitmap, (const char* imagePath), (imagePath)) {
    return callFrame(
        kExportName, Gate::None,
        [&] {
            RasterImage job;
            // Only an image wider than the paper is scaled down to it; one
            // that fits keeps its dots.
            job.maxWidth = paperDots();
            job.loadFile(imagePath);
            if (job.width == 0 || job.height == 0) return 0;
            return job.printPixels(job.pixels.get(), job.width, job.height) == 0 ? 1 : 0;
        },
        "%s", imagePath);
}

// Works with or without an open port: the printer is not involved.
QUILVANE_EXPORT(GerarQRCodeArquivo, (const char* filePath, const char* text), (filePath, text)) {
    return callFrame(
        kExportName, Gate::None, [&] { return writeQrCodeBitmap(text, filePath) == 0 ? 1 : 0; },
        "%s, %s", filePath, text);
}
