// The view fit as the rule states it, kept apart from the program's own code so that tests check that code.
#include "tests/support/e2e_view_fit.h"

#include <algorithm>
#include <cmath>

namespace e2e {
namespace {

// A rectangle of no size in one direction still yields a finite scale: its span counts as a thousandth.
double span(double lo, double hi) { return std::max(std::fabs(hi - lo) * 1.05, 0.001); }

} // namespace

ViewFit::ViewFit(double xmin, double ymin, double xmax, double ymax, int width, int height)
    : scale_(std::min(width / span(xmin, xmax), height / span(ymin, ymax)))
    , cx_((xmin + xmax) / 2)
    , cy_((ymin + ymax) / 2)
    , half_w_(width / 2.0)
    , half_h_(height / 2.0)
{
}

ViewFit ViewFit::centred(double paper_w, double paper_h, int width, int height)
{
    return ViewFit(-paper_w / 2, -paper_h / 2, paper_w / 2, paper_h / 2, width, height);
}

ViewFit ViewFit::from_origin(double paper_w, double paper_h, int width, int height)
{
    return ViewFit(0, 0, paper_w, paper_h, width, height);
}

double ViewFit::fx(double x) const { return half_w_ + (x - cx_) * scale_; }
double ViewFit::fy(double y) const { return half_h_ - (y - cy_) * scale_; }
int ViewFit::px(double x) const { return int(std::floor(fx(x))); }
int ViewFit::py(double y) const { return int(std::floor(fy(y))); }
double ViewFit::x_at(int px) const { return cx_ + (px + 0.5 - half_w_) / scale_; }
double ViewFit::y_at(int py) const { return cy_ - (py + 0.5 - half_h_) / scale_; }

} // namespace e2e
