#pragma once

#include "video/videoabstractionlayer.h"
#include "video/videodecoderbase.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// A decoder without a library: it "opens" any file as told, gives frames of
// its size filled with TestMovies::secondColour of the whole second asked
// for (black at or after its length), and counts every call.
class SyntheticVideoDecoder : public VideoDecoderBase
{
    Q_OBJECT
public:
    explicit SyntheticVideoDecoder(QObject* parent = nullptr) : VideoDecoderBase(parent) {}

    // How it behaves.
    bool initSucceeds = true;
    bool opens = true;
    QString failure = QStringLiteral("synthetic decoder failure");
    double duration = 10.0;
    int width = 32;
    int height = 24;

    // What it was asked.
    QStringList loads;
    int closes = 0;
    QList<float> frameTimes;
    int posterFrames = 0;
    bool isOpen = false;

    bool init() override { return initSucceeds; }
    bool loadFile(const QString& path, QString& error) override;
    bool closeFile() override;
    bool getFrameDimensions(int& w, int& h) const override;
    bool setFrameDimensions(int w, int h) override;
    void getFrame(float seconds, QImage& image) override;
    void getPosterFrame(QImage& image) override;
    double getVideoDuration() const override { return isOpen ? duration : 0.0; }
};

// Puts synthetic decoders into every layer made while it lives, shaped by
// `model`, and keeps them for the test to question.
class SyntheticDecoders
{
public:
    SyntheticDecoders();
    ~SyntheticDecoders();
    SyntheticDecoders(const SyntheticDecoders&) = delete;
    SyntheticDecoders& operator=(const SyntheticDecoders&) = delete;

    SyntheticVideoDecoder* last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    // The settings new decoders start with.
    SyntheticVideoDecoder model;
    QList<QPointer<SyntheticVideoDecoder>> made;
};
