#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>

class VideoDecoderBase;

// The FFmpeg decoder is a library of its own (lp_ffmpegdecoder), loaded the
// first time a decoder is asked for, so that FFmpeg and everything it pulls in
// stay out of processes that never show a movie. The library is looked for
// beside the program, then beside this library (where the build puts it).
// Once loaded it stays loaded: decoders made from it may live until exit.
class VideoDecoderLibrary
{
    Q_DECLARE_TR_FUNCTIONS(VideoDecoderLibrary)
public:
    // A new decoder parented to parent, or null with error saying why the
    // library could not be found or loaded.
    static VideoDecoderBase* makeDecoder(QObject* parent, QString& error);

    // The library's file name ("liblp_ffmpegdecoder.so" on Linux).
    static QString fileName();
    // The folders searched, in order.
    static QStringList searchFolders();

    // Tests: search only these folders (empty restores the default).
    static void setSearchFolders(const QStringList& folders);
};

// The function the library exports to make its decoder; looked up by name.
extern "C" VideoDecoderBase* lumaplotMakeVideoDecoder(QObject* parent);
