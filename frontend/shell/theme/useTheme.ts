import { useEffect } from 'react';
import { useSettingsStore } from '../stores/settingsStore';
import { applyTheme, LIGHT_QUERY } from './theme';

export function useTheme(): void {
  const theme = useSettingsStore((state) => state.theme);
  useEffect(() => {
    applyTheme(theme);
    if (theme !== 'system' || typeof matchMedia !== 'function') return;
    const query = matchMedia(LIGHT_QUERY);
    const onChange = () => applyTheme('system');
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, [theme]);
}
