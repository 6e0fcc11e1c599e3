// Run at document start in the server's page (the bench's host and its reference alike): notes
// in window.__landingPaintedAt (epoch ms) the frame in which the landing page is first drawn.
(() => {
  if (location.origin !== 'http://localhost:8000') return;
  const shown = () => {
    const landing = document.querySelector('[data-testid="landing"]');
    return landing !== null && landing.getBoundingClientRect().width > 0;
  };
  const painted = () =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        window.__landingPaintedAt = performance.timeOrigin + performance.now();
      }),
    );
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    observer.disconnect();
    painted();
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true });
})();
