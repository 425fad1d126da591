// Where a drawing point lands on a converted image, worked out from the fitting rule alone: the rectangle
// grows by 5 % of its width and height, and the largest scale that shows it whole centres it in the bitmap.
// Tests compare pixels against this instead of against another picture.
#pragma once

namespace e2e {

class ViewFit {
public:
    // Fitted to the rectangle (xmin, ymin) - (xmax, ymax) of the drawing, in a width x height bitmap.
    ViewFit(double xmin, double ymin, double xmax, double ymax, int width, int height);
    // A sheet centred on the origin, as ".jww" drawings lay their paper out.
    static ViewFit centred(double paper_w, double paper_h, int width, int height);
    // A sheet whose lower-left corner is the origin, as ".jwc" and ".m7" drawings lay it out.
    static ViewFit from_origin(double paper_w, double paper_h, int width, int height);

    // Pixels per drawing unit.
    double scale() const { return scale_; }
    // Device position of a drawing point: x to the right, y down from the top edge, fractional.
    double fx(double x) const;
    double fy(double y) const;
    // The pixel that holds a drawing point.
    int px(double x) const;
    int py(double y) const;
    // The drawing point at the centre of pixel (px, py).
    double x_at(int px) const;
    double y_at(int py) const;

private:
    double scale_ = 1;
    double cx_ = 0, cy_ = 0; // the middle of the fitted rectangle, in drawing units
    double half_w_ = 0, half_h_ = 0; // the middle of the bitmap, in pixels
};

} // namespace e2e
