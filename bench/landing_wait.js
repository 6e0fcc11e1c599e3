// Body of an async function the host's probe runs in each page: in the server's page, waits
// for the landing's first frame (noted by landing_painted.js) and answers its time and the
// start of the page's navigation.
if (location.origin !== 'http://localhost:8000') return null;
for (let i = 0; i < 1200 && !window.__landingPaintedAt; i++) await new Promise((done) => setTimeout(done, 25));
return window.__landingPaintedAt ? [window.__landingPaintedAt, performance.timeOrigin] : null;
