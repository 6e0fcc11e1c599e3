// Added to the bench's copy of the page (both the host and its reference load it): notes the
// frame in which the landing page is first drawn and sends it, with the start of the page's
// navigation (epoch ms), to the bench's listener on the port in this script's own address.
(() => {
  if (location.origin !== 'http://localhost:8000') return;
  const listener = new URL(document.currentScript.src).searchParams.get('report');
  const shown = () => {
    const landing = document.querySelector('[data-testid="landing"]');
    return landing !== null && landing.getBoundingClientRect().width > 0;
  };
  const painted = () =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        const at = performance.timeOrigin + performance.now();
        navigator.sendBeacon(`http://127.0.0.1:${listener}/`, JSON.stringify([at, performance.timeOrigin]));
      }),
    );
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    observer.disconnect();
    painted();
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true });
})();
