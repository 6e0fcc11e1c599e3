import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';
import { resetAllStores } from '../shell/stores/storeReset';

afterEach(() => {
  cleanup();
  // After the unmount, so no component sees the reset.
  resetAllStores();
});
