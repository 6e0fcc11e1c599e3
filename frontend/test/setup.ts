import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { forgetUploadNames } from '../shell/api/uploadNames';
import { resetAllStores } from '../shell/stores/storeReset';
import { CONDITION_MS } from './deadlines';

// findBy… and waitFor wait as long as expect.poll does (the shared deadline, not 1 s).
configure({ asyncUtilTimeout: CONDITION_MS });

afterEach(() => {
  cleanup();
  // After the unmount, so no component sees the reset.
  resetAllStores();
  forgetUploadNames();
});
